<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name></name>
    <message id="settings.addons.agreement_accept">
        <source>Agree and install</source>
        <translation>Agree and install</translation>
    </message>
    <message id="settings.addons.agreement_check">
        <source>I have read and agree to the agreement documents shown above.</source>
        <translation>I have read and agree to the agreement documents shown above.</translation>
    </message>
    <message id="settings.addons.agreement_intro">
        <source>Review the documents for %1, version %2. Installation is prepared only after you agree to the agreement documents.</source>
        <translation>Review the documents for %1, version %2. Installation is prepared only after you agree to the agreement documents.</translation>
    </message>
    <message id="settings.addons.agreement_missing">
        <source>This package has no supported agreement document. Ask for a new package.</source>
        <translation>This package has no supported agreement document. Ask for a new package.</translation>
    </message>
    <message id="settings.addons.agreement_tab">
        <source>Agreement: </source>
        <translation>Agreement: </translation>
    </message>
    <message id="settings.addons.agreement_title">
        <source>Add-on license agreement</source>
        <translation>Add-on license agreement</translation>
    </message>
    <message id="settings.addons.available">
        <source>Included version %1</source>
        <translation>Included version %1</translation>
    </message>
    <message id="settings.addons.catalog_ready">
        <source>The add-ons included with Orvane can be installed with each Install button.</source>
        <translation>The add-ons included with Orvane can be installed with each Install button.</translation>
    </message>
    <message id="settings.addons.catalog_unavailable">
        <source>No add-on packages are included with this Orvane. Use Install from package… to install one.</source>
        <translation>No add-on packages are included with this Orvane. Use Install from package… to install one.</translation>
    </message>
    <message id="settings.addons.checking">
        <source>Checking the included add-ons…</source>
        <translation>Checking the included add-ons…</translation>
    </message>
    <message id="settings.addons.confirm_manual_uninstall">
        <source>Remove the manually installed %1 add-on after Orvane exits? Only known add-on files will be removed. Other files and feature settings will stay.</source>
        <translation>Remove the manually installed %1 add-on after Orvane exits? Only known add-on files will be removed. Other files and feature settings will stay.</translation>
    </message>
    <message id="settings.addons.confirm_uninstall">
        <source>Uninstall %1 after Orvane exits? Its feature settings will stay.</source>
        <translation>Uninstall %1 after Orvane exits? Its feature settings will stay.</translation>
    </message>
    <message id="settings.addons.description">
        <source>Install and remove add-ons for this Orvane copy. Changes are applied after Orvane exits; your feature settings are kept. Vendor runtimes are installed separately.</source>
        <translation>Install and remove add-ons for this Orvane copy. Changes are applied after Orvane exits; your feature settings are kept. Vendor runtimes are installed separately.</translation>
    </message>
    <message id="settings.addons.downloading">
        <source>Preparing %1…</source>
        <translation>Preparing %1…</translation>
    </message>
    <message id="settings.addons.files_missing">
        <source>Version %1 was installed, but its files are missing (an earlier Orvane update removed them). Install it again.</source>
        <translation>Version %1 was installed, but its files are missing (an earlier Orvane update removed them). Install it again.</translation>
    </message>
    <message id="settings.addons.install">
        <source>Install</source>
        <translation>Install</translation>
    </message>
    <message id="settings.addons.installed">
        <source>Installed version %1</source>
        <translation>Installed version %1</translation>
    </message>
    <message id="settings.addons.last_error">
        <source>Last operation failed: %1</source>
        <translation>Last operation failed: %1</translation>
    </message>
    <message id="settings.addons.local">
        <source>Install from package…</source>
        <translation>Install from package…</translation>
    </message>
    <message id="settings.addons.manual">
        <source>Manually installed files are present. The version is unknown; only known add-on files can be removed.</source>
        <translation>Manually installed files are present. The version is unknown; only known add-on files can be removed.</translation>
    </message>
    <message id="settings.addons.ndi">
        <source>NDI video and audio output</source>
        <translation>NDI video and audio output</translation>
    </message>
    <message id="settings.addons.not_installed">
        <source>Not installed</source>
        <translation>Not installed</translation>
    </message>
    <message id="settings.addons.notice_tab">
        <source>Notice: </source>
        <translation>Notice: </translation>
    </message>
    <message id="settings.addons.operation_failed">
        <source>Could not prepare the add-on operation: %1</source>
        <translation>Could not prepare the add-on operation: %1</translation>
    </message>
    <message id="settings.addons.package_unreadable">
        <source>This file is not a valid add-on package, or it is damaged. Choose another package file, or get the package again.</source>
        <translation>This file is not a valid add-on package, or it is damaged. Choose another package file, or get the package again.</translation>
    </message>
    <message id="settings.addons.pending">
        <source>The add-on operation is ready and will take effect after restarting Orvane.</source>
        <translation>The add-on operation is ready and will take effect after restarting Orvane.</translation>
    </message>
    <message id="settings.addons.refresh">
        <source>Check again</source>
        <translation>Check again</translation>
    </message>
    <message id="settings.addons.restart_question">
        <source>Orvane must restart to enable the add-on.
Restart now?</source>
        <translation>Orvane must restart to enable the add-on.
Restart now?</translation>
    </message>
    <message id="settings.addons.uninstall">
        <source>Uninstall</source>
        <translation>Uninstall</translation>
    </message>
    <message id="settings.addons.update">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="settings.addons.reading">
        <source>Reading the installed add-on…</source>
        <translation>Reading the installed add-on…</translation>
    </message>
    <message id="settings.addons.waiting">
        <source>Waiting for Orvane to exit</source>
        <translation>Waiting for Orvane to exit</translation>
    </message>
</context>
</TS>
