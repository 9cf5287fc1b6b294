<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name></name>
    <message id="settings.addons.agreement_accept">
        <source>Agree and install</source>
        <translation>同意してインストール</translation>
    </message>
    <message id="settings.addons.agreement_check">
        <source>I have read and agree to the agreement documents shown above.</source>
        <translation>上記の同意文書を読み、同意します。</translation>
    </message>
    <message id="settings.addons.agreement_intro">
        <source>Review the documents for %1, version %2. Installation is prepared only after you agree to the agreement documents.</source>
        <translation>%1（バージョン %2）の文書をご確認ください。インストールの準備は、同意文書に同意した後にだけ行われます。</translation>
    </message>
    <message id="settings.addons.agreement_missing">
        <source>This package has no supported agreement document. Ask for a new package.</source>
        <translation>このパッケージには対応する同意文書がありません。新しいパッケージを入手してください。</translation>
    </message>
    <message id="settings.addons.agreement_tab">
        <source>Agreement: </source>
        <translation>同意文書：</translation>
    </message>
    <message id="settings.addons.agreement_title">
        <source>Add-on license agreement</source>
        <translation>アドオンの使用許諾</translation>
    </message>
    <message id="settings.addons.available">
        <source>Included version %1</source>
        <translation>同梱のバージョン %1</translation>
    </message>
    <message id="settings.addons.catalog_ready">
        <source>The add-ons included with Orvane can be installed with each Install button.</source>
        <translation>Orvane に同梱のアドオンは、それぞれの「インストール」ボタンでインストールできます。</translation>
    </message>
    <message id="settings.addons.catalog_unavailable">
        <source>No add-on packages are included with this Orvane. Use Install from package… to install one.</source>
        <translation>この Orvane にはアドオンのパッケージが同梱されていません。「パッケージからインストール…」でインストールしてください。</translation>
    </message>
    <message id="settings.addons.checking">
        <source>Checking the included add-ons…</source>
        <translation>同梱のアドオンを確認しています…</translation>
    </message>
    <message id="settings.addons.confirm_manual_uninstall">
        <source>Remove the manually installed %1 add-on after Orvane exits? Only known add-on files will be removed. Other files and feature settings will stay.</source>
        <translation>手動でインストールされた %1 アドオンを Orvane の終了後に削除しますか？削除されるのは既知のアドオンファイルだけです。ほかのファイルと機能の設定は残ります。</translation>
    </message>
    <message id="settings.addons.confirm_uninstall">
        <source>Uninstall %1 after Orvane exits? Its feature settings will stay.</source>
        <translation>Orvane の終了後に %1 をアンインストールしますか？機能の設定は残ります。</translation>
    </message>
    <message id="settings.addons.description">
        <source>Install and remove add-ons for this Orvane copy. Changes are applied after Orvane exits; your feature settings are kept. Vendor runtimes are installed separately.</source>
        <translation>この Orvane にアドオンをインストール・削除します。変更は Orvane の終了後に適用され、機能の設定はそのまま残ります。ベンダーのランタイムは別途インストールしてください。</translation>
    </message>
    <message id="settings.addons.downloading">
        <source>Preparing %1…</source>
        <translation>%1 を準備しています…</translation>
    </message>
    <message id="settings.addons.files_missing">
        <source>Version %1 was installed, but its files are missing (an earlier Orvane update removed them). Install it again.</source>
        <translation>バージョン %1 がインストールされていましたが、ファイルが見つかりません（以前の Orvane の更新で削除されました）。もう一度インストールしてください。</translation>
    </message>
    <message id="settings.addons.install">
        <source>Install</source>
        <translation>インストール</translation>
    </message>
    <message id="settings.addons.installed">
        <source>Installed version %1</source>
        <translation>インストール済みのバージョン %1</translation>
    </message>
    <message id="settings.addons.last_error">
        <source>Last operation failed: %1</source>
        <translation>前回の操作は失敗しました：%1</translation>
    </message>
    <message id="settings.addons.local">
        <source>Install from package…</source>
        <translation>パッケージからインストール…</translation>
    </message>
    <message id="settings.addons.manual">
        <source>Manually installed files are present. The version is unknown; only known add-on files can be removed.</source>
        <translation>手動でインストールされたファイルがあります。バージョンは不明です。削除できるのは既知のアドオンファイルだけです。</translation>
    </message>
    <message id="settings.addons.ndi">
        <source>NDI video and audio output</source>
        <translation>NDI の映像・音声出力</translation>
    </message>
    <message id="settings.addons.not_installed">
        <source>Not installed</source>
        <translation>未インストール</translation>
    </message>
    <message id="settings.addons.notice_tab">
        <source>Notice: </source>
        <translation>通知：</translation>
    </message>
    <message id="settings.addons.operation_failed">
        <source>Could not prepare the add-on operation: %1</source>
        <translation>アドオンの操作を準備できませんでした：%1</translation>
    </message>
    <message id="settings.addons.package_unreadable">
        <source>This file is not a valid add-on package, or it is damaged. Choose another package file, or get the package again.</source>
        <translation>このファイルは有効なアドオンパッケージではないか、破損しています。別のパッケージファイルを選ぶか、パッケージを入手し直してください。</translation>
    </message>
    <message id="settings.addons.pending">
        <source>The add-on operation is ready and will take effect after restarting Orvane.</source>
        <translation>アドオンの操作の準備ができました。Orvane を再起動すると反映されます。</translation>
    </message>
    <message id="settings.addons.refresh">
        <source>Check again</source>
        <translation>再確認</translation>
    </message>
    <message id="settings.addons.restart_question">
        <source>Orvane must restart to enable the add-on.
Restart now?</source>
        <translation>アドオンを有効にするには Orvane の再起動が必要です。
今すぐ再起動しますか？</translation>
    </message>
    <message id="settings.addons.uninstall">
        <source>Uninstall</source>
        <translation>アンインストール</translation>
    </message>
    <message id="settings.addons.update">
        <source>Update</source>
        <translation>アップデート</translation>
    </message>
    <message id="settings.addons.reading">
        <source>Reading the installed add-on…</source>
        <translation>インストール済みのアドオンを読み込んでいます…</translation>
    </message>
    <message id="settings.addons.waiting">
        <source>Waiting for Orvane to exit</source>
        <translation>Orvane の終了を待っています</translation>
    </message>
</context>
</TS>
