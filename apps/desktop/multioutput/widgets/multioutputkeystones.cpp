// Keystone targets of the multi-output window: where each keystone is kept (per screen, the
// program NDI output, each deck's NDI picture), how an edited keystone reaches every output that
// shows the target, and the screen keystone table of the keystone window.

#include "multioutput/widgets/multioutputkeystones.h"

#include "app/widgets/uimetrics.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/keystoneeditor.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "multioutput/widgets/screendisplayname.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace plovis {

namespace {

constexpr Qt::WindowFlags kKeystoneWindowFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;

// Keystone target indexes of the NDI pictures (with an empty target name): 0 and 1 are the
// decks' NDI pictures, 100 + n is program output n; the program NDI output is output 1.
constexpr int kProgramOutputTargetBase = 100;
constexpr int kProgramNdiOutput = 1;
constexpr int kProgramNdiTarget = kProgramOutputTargetBase + kProgramNdiOutput;

const QString kNdiLabel = QStringLiteral("NDI");
const QString kCorrectedStyle = QStringLiteral("color: #2BD1BE;");

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // screen and NDI names come from outside
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    label->setFont(font);
    return label;
}

} // namespace

MultiOutputKeystones::MultiOutputKeystones(MultiOutputWindow& window)
    : owner(window)
{
}

// One row of the screen table: name, users, correction state and the editor button.
void MultiOutputKeystones::addTableRow(int row, const QString& title, const QString& usage,
                                       const KeystoneCorners& corners, const QString& buttonName,
                                       std::function<void()> open)
{
    QWidget* parent = screensGroup;
    auto* titleLabel = boldLabel(title, parent);
    auto* usageLabel = new QLabel(usage, parent);
    usageLabel->setTextFormat(Qt::PlainText);
    const bool corrected = !isIdentityKeystone(corners);
    auto* stateLabel = new QLabel(qtTrId(corrected ? "multi_output.keystone_on" : "multi_output.keystone_off"), parent);
    if (corrected)
        stateLabel->setStyleSheet(kCorrectedStyle);
    auto* button = new QPushButton(qtTrId("multi_output.keystone"), parent);
    button->setObjectName(buttonName);
    // The editor runs a nested event loop in which the table may be rebuilt and this button
    // deleted, so the handler runs from its own copy of the target.
    QObject::connect(button, &QPushButton::clicked, &owner, [open = std::move(open)] {
        const std::function<void()> run = open;
        run();
    });

    screensGrid->addWidget(titleLabel, row, 0);
    screensGrid->addWidget(usageLabel, row, 1);
    screensGrid->addWidget(stateLabel, row, 2);
    screensGrid->addWidget(button, row, 3);
    tableWidgets << titleLabel << usageLabel << stateLabel << button;
}

void MultiOutputKeystones::clearTable()
{
    while (QLayoutItem* item = screensGrid->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    tableWidgets.clear();
}

void MultiOutputKeystones::deleteWindow()
{
    delete keystoneWin.data();
}

void MultiOutputKeystones::hideWindow()
{
    if (keystoneWin)
        keystoneWin->hide();
}

void MultiOutputKeystones::retranslate()
{
    if (screensGroup)
        screensGroup->setTitle(qtTrId("multi_output.screens_title"));
    if (screensHintLabel)
        screensHintLabel->setText(qtTrId("multi_output.screens_hint"));
    if (keystoneWin)
        keystoneWin->setWindowTitle(qtTrId("keystone.window_title"));
    refreshScreenTable();
}

void MultiOutputKeystones::buildWindow()
{
    if (keystoneWin)
        return;
    auto* window = new QWidget(owner.parentWidget(), kKeystoneWindowFlags);
    window->setObjectName(QStringLiteral("keystoneWindow"));
    window->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(window);
    const int margin = uiScaled(12);
    layout->setContentsMargins(margin, margin, margin, margin);

    screensGroup = new QGroupBox(window);
    screensGroup->setObjectName(QStringLiteral("multiOutputScreens"));
    auto* groupLayout = new QVBoxLayout(screensGroup);
    screensHintLabel = new QLabel(screensGroup);
    screensHintLabel->setWordWrap(true);
    groupLayout->addWidget(screensHintLabel);
    screensGrid = new QGridLayout;
    screensGrid->setColumnStretch(0, 1);
    groupLayout->addLayout(screensGrid);
    layout->addWidget(screensGroup);
    layout->addStretch(1);
    window->resize(uiScaledSize(720, 320));

    keystoneWin = window;
    // The hosting dialog may delete the keystone window before the window goes.
    QObject::connect(window, &QObject::destroyed, &owner, [this] {
        screensGroup = nullptr;
        screensHintLabel = nullptr;
        screensGrid = nullptr;
        tableWidgets.clear();
    });
}

KeystoneCorners MultiOutputKeystones::keystoneForScreen(const QString& screenName) const
{
    if (screenName.isEmpty())
        return {};
    return owner.config.screenKeystones.value(screenName, KeystoneCorners{});
}

void MultiOutputKeystones::refreshMainScreen()
{
    const QString name = owner.hooks.programScreenName ? owner.hooks.programScreenName() : QString();
    if (name == mainScreen)
        return;
    mainScreen = name;

    // The program keystone from before keystones belonged to screens moves to the first screen
    // the program output is seen on, once.
    MultiOutputConfig& config = owner.config;
    if (!name.isEmpty() && !isIdentityKeystone(config.mainKeystone) && !config.screenKeystones.contains(name)) {
        config.screenKeystones.insert(name, config.mainKeystone);
        config.mainKeystone = KeystoneCorners{};
        saveMultiOutputConfig(config);
    }

    applyProgramKeystones();
    if (owner.mainScreenLabel)
        owner.retranslate();
    refreshScreenTable();
}

void MultiOutputKeystones::applyProgramKeystones()
{
    const KeystoneCorners screenKeystone = keystoneForScreen(mainScreen);
    if (owner.hooks.setProgramKeystone)
        owner.hooks.setProgramKeystone(keystoneHomography(screenKeystone), !isIdentityKeystone(screenKeystone));
    const KeystoneCorners& ndiKeystone = owner.config.programOutputKeystones[kProgramNdiOutput];
    if (owner.hooks.setOutputKeystone)
        owner.hooks.setOutputKeystone(kProgramNdiOutput, keystoneHomography(ndiKeystone), !isIdentityKeystone(ndiKeystone));
}

void MultiOutputKeystones::applyKeystoneToTarget(const QString& target, int index, const KeystoneCorners& corners)
{
    if (target.isEmpty()) {
        if (index == kProgramNdiTarget) {
            owner.config.programOutputKeystones[kProgramNdiOutput] = corners;
            if (owner.hooks.setOutputKeystone)
                owner.hooks.setOutputKeystone(kProgramNdiOutput, keystoneHomography(corners), !isIdentityKeystone(corners));
        } else if (index >= 0 && index < MultiOutputWindow::kDeckCount) {
            owner.config.aux[std::size_t(index)].keystone = corners;
            if (owner.decks[std::size_t(index)])
                owner.decks[std::size_t(index)]->setNdiKeystone(corners);
        }
        return;
    }

    if (isIdentityKeystone(corners))
        owner.config.screenKeystones.remove(target);
    else
        owner.config.screenKeystones.insert(target, corners);
    if (target == mainScreen)
        applyProgramKeystones();
    // A deck placed on the screen gets the keystone whether or not it is enabled, so it is in
    // place the moment the deck is switched on.
    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        const AuxOutputConfig& aux = owner.config.aux[std::size_t(i)];
        if (aux.target == 0 && aux.screen == target && owner.config.multiDeckMode && owner.decks[std::size_t(i)])
            owner.decks[std::size_t(i)]->setKeystone(corners);
    }
}

void MultiOutputKeystones::setKeystoneTestPattern(const QString& target, int index, bool on)
{
    if (target.isEmpty()) {
        if (index >= kProgramOutputTargetBase) {
            if (owner.hooks.setOutputTestPattern)
                owner.hooks.setOutputTestPattern(index - kProgramOutputTargetBase, on);
        } else if (index >= 0 && index < MultiOutputWindow::kDeckCount && owner.decks[std::size_t(index)]) {
            owner.decks[std::size_t(index)]->setKeystoneEditing(on, true);
        }
        return;
    }

    if (target == mainScreen && owner.hooks.setProgramTestPattern)
        owner.hooks.setProgramTestPattern(on);
    if (!owner.config.multiDeckMode)
        return;
    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        const AuxOutputConfig& aux = owner.config.aux[std::size_t(i)];
        if (aux.enabled && aux.target == 0 && aux.screen == target && owner.decks[std::size_t(i)])
            owner.decks[std::size_t(i)]->setKeystoneEditing(on, false);
    }
}

QString MultiOutputKeystones::screenUsers(const QString& screenName) const
{
    QStringList users;
    if (!screenName.isEmpty() && screenName == mainScreen)
        users << qtTrId("multi_output.output_title").arg(1);
    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        const AuxOutputConfig& aux = owner.config.aux[std::size_t(i)];
        if (owner.config.multiDeckMode && aux.enabled && aux.target == 0 && aux.screen == screenName)
            users << qtTrId("multi_output.output_title").arg(i + 2);
    }
    return users.join(QStringLiteral(", "));
}

void MultiOutputKeystones::refreshScreenTable()
{
    if (!keystoneWin || !screensGrid)
        return;
    clearTable();

    const QString usedBy = qtTrId("multi_output.screen_used_by");
    int row = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QString name = screen->name();
        const QString users = screenUsers(name);
        addTableRow(
            row, displayName(screen), users.isEmpty() ? qtTrId("multi_output.screen_unused") : usedBy.arg(users),
            keystoneForScreen(name), QStringLiteral("multiOutputScreenKeystone%1").arg(row),
            [this, name] { editKeystoneTarget(name, -1); });
        ++row;
    }

    if (owner.ndiOutputsEnabled) {
        addTableRow(
            row++, kNdiLabel, usedBy.arg(qtTrId("multi_output.program_output").arg(kNdiLabel)),
            owner.config.programOutputKeystones[kProgramNdiOutput], QStringLiteral("multiOutputProgramKeystone%1").arg(kNdiLabel),
            [this] { editKeystoneTarget(QString(), kProgramNdiTarget); });
    }

    for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
        const QString& ndiName = owner.ndiOutputNames[std::size_t(i)];
        if (ndiName.isEmpty())
            continue;
        const int outputNumber = i + 2;
        addTableRow(
            row++, QStringLiteral("NDI %1").arg(ndiName),
            usedBy.arg(qtTrId("multi_output.output_title").arg(outputNumber)), owner.config.aux[std::size_t(i)].keystone,
            QStringLiteral("multiOutputAuxKeystone%1").arg(outputNumber), [this, i] { editKeystoneTarget(QString(), i); });
    }
}

void MultiOutputKeystones::editKeystoneTarget(const QString& target, int index)
{
    // A copy: the caller's string may belong to a table row that is rebuilt while the editor is open.
    const QString name = target;
    QString title;
    KeystoneCorners initial;
    if (!name.isEmpty()) {
        initial = keystoneForScreen(name);
        title = qtTrId("multi_output.keystone_screen_title").arg(name);
    } else if (index == kProgramNdiTarget) {
        initial = owner.config.programOutputKeystones[kProgramNdiOutput];
        title = qtTrId("multi_output.keystone_program_title").arg(kNdiLabel);
    } else if (index >= 0 && index < MultiOutputWindow::kDeckCount) {
        initial = owner.config.aux[std::size_t(index)].keystone;
        title = qtTrId("multi_output.keystone_title").arg(index + 2);
    } else {
        return;
    }

    QWidget* parent = keystoneWin ? keystoneWin.data() : static_cast<QWidget*>(&owner);
    KeystoneEditor editor(parent, title, initial,
                          [this, name, index](const KeystoneCorners& corners) { applyKeystoneToTarget(name, index, corners); });
    setKeystoneTestPattern(name, index, true);
    const bool accepted = editor.exec();
    setKeystoneTestPattern(name, index, false);
    if (accepted)
        saveMultiOutputConfig(owner.config);
    else
        applyKeystoneToTarget(name, index, initial);
    refreshScreenTable();
}

} // namespace plovis
