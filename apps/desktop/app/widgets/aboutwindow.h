#pragma once

// The About window: icon, product name and version, links to the website and to the licence
// and notices documents of the "LICENSE" folder beside the program, the copyright and trademark
// notices, and a status line that appears only after a link failed to open. Non-modal; the main
// controller creates it on the first Help > About, shows it again later and retranslates it on a
// language change. Sizes are plain pixels (no UI scale). GUI thread only.

#include <QDialog>

class QLabel;
class QPushButton;

namespace plovis {

class AboutWindow : public QDialog
{
    Q_OBJECT

public:
    explicit AboutWindow(QWidget* parent = nullptr);
    ~AboutWindow() override;

private:
    friend void retranslateAboutWindow(AboutWindow* window);
    friend void openAboutDocument(AboutWindow* window, const QString& name);
    friend void openAboutWebsite(AboutWindow* window);

    QLabel* versionLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QPushButton* websiteButton_ = nullptr;
    QPushButton* licenseButton_ = nullptr;
    QPushButton* noticesButton_ = nullptr;
};

// Title, version line, button texts and the website tool tip in the current language.
void retranslateAboutWindow(AboutWindow* window);
// Opens one document of "<application directory>/LICENSE" with the platform's handler; for a
// UI that is not Japanese, "<base>.en.<suffix>" is taken instead when it exists. A failure
// shows the path in the status line.
void openAboutDocument(AboutWindow* window, const QString& name);
// Opens the product website; a failure shows the address in the status line.
void openAboutWebsite(AboutWindow* window);

} // namespace plovis

// "NDI® is a registered trademark of Vizrt NDI AB."; the add-on pages show the same sentence.
QString ndiTrademarkText();
// The product website address (the About window's Website link).
QString productWebsiteAddress();
