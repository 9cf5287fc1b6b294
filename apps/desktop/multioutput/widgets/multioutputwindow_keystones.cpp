// Keystone targets of the multi-output window: where each keystone is kept (per screen, the
// program NDI output, each deck's NDI picture), how an edited keystone reaches every output that
// shows the target, the screen keystone table of the keystone window, and the keystone editor.

#include "multioutput/widgets/multioutputwindow.h"
#include "multioutput/widgets/screendisplayname.h"

#include "app/widgets/uimetrics.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/keystonecanvas.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace plovis {

namespace {

// CustomizeWindowHint switches off the platform's default title bar buttons, so just the title and
// the close button named here remain.
constexpr Qt::WindowFlags kKeystoneWindowFlags =
    Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;

// Keystone target indexes of the NDI pictures (with an empty target name): 0 and 1 are the
// decks' NDI pictures, 100 + n is program output n; the program NDI output is output 1.
constexpr int kProgramOutputTargetBase = 100;
constexpr int kProgramNdiOutput = 1;
// 100 + 1 gives 101, well clear of the deck indexes 0 and 1, so one int can name either kind of
// NDI picture.
constexpr int kProgramNdiTarget = kProgramOutputTargetBase + kProgramNdiOutput;

// Shown untranslated, and also part of the object name of the program row's button, so a change
// here renames that button too.
const QString kNdiLabel = QStringLiteral("NDI");
const QString kCorrectedStyle = QStringLiteral("color: #2BD1BE;");

// The range the keystone text form reads back; stored corners must stay inside it.
constexpr double kStoredCornerMin = -0.5;
constexpr double kStoredCornerMax = 1.5;

// Each corner moved about the corners' centroid by percent / 100. Growing stops where a corner
// would leave the stored range, so the shape (and its aspect) is kept and the keystone still
// reads back after a save; shrinking always stays inside the base's own extent.
KeystoneCorners scaledAboutCentroid(const KeystoneCorners& base, double percent)
{
    QPointF centroid;
    for (const QPointF& p : base.corners)
        centroid += p;
    centroid /= double(base.corners.size());

    double factor = percent / 100.0;
    if (factor > 1.0) {
        // Lowers the shared factor to the largest one that keeps this coordinate in range. With c
        // = 0.5 and p = 1.2 the distance is 0.7, so (1.5 - 0.5) / 0.7 caps a requested 1.5 at
        // about 1.43. A coordinate level with the centroid does not move and is skipped, which
        // also avoids dividing by zero.
        auto limit = [&factor](double c, double p) {
            const double d = p - c;
            if (d > 0)
                factor = std::min(factor, (kStoredCornerMax - c) / d);
            else if (d < 0)
                factor = std::min(factor, (kStoredCornerMin - c) / d);
        };
        // Both axes of the four corners tighten the same factor; a factor per corner or axis would
        // bend the shape.
        for (const QPointF& p : base.corners) {
            limit(centroid.x(), p.x());
            limit(centroid.y(), p.y());
        }
        // A base corner already outside the range gives a quotient below 1: c = 0.5 and p = 1.6
        // give 0.91. Growing must not turn into shrinking, so the factor goes back to 1 and the
        // base is returned unchanged.
        factor = std::max(factor, 1.0);
    }
    if (factor == 1.0)
        return base;  // exactly the base, not the base rounded through the centroid

    KeystoneCorners scaled;
    for (std::size_t i = 0; i < base.corners.size(); ++i)
        scaled.corners[i] = centroid + (base.corners[i] - centroid) * factor;
    return scaled;
}

// The modal dialog of one keystone edit. Every change goes through `apply` at once; the caller
// decides after exec() what OK and Cancel mean. Lives on the caller's stack for one edit.
class KeystoneEditor
{
public:
    using Apply = std::function<void(const KeystoneCorners&)>;

    KeystoneEditor(QWidget* parent, const QString& title, const KeystoneCorners& initial, Apply apply);
    // The canvas, fields and buttons are children of the dialog and go with it. Deleting through a
    // guard that is already null does nothing.
    ~KeystoneEditor() { delete dialog; }
    // A copy would delete the same dialog a second time, and the signal handlers hold this
    // object's address.
    KeystoneEditor(const KeystoneEditor&) = delete;
    KeystoneEditor& operator=(const KeystoneEditor&) = delete;

    // True when the operator pressed OK.
    bool exec();

private:
    void buildCornerFields(QGridLayout* grid);
    void buildSizeControls(QHBoxLayout* row);
    void setCornerFields(const KeystoneCorners& corners);
    void resetSizeControls();
    void showOnCanvas(const KeystoneCorners& corners);
    void cornerFieldChanged();
    void canvasDragged(const KeystoneCorners& corners);
    void sliderChanged(int value);
    void sizeFieldChanged(double percent);
    void reset();
    void applySize(double percent);

    // Heap-allocated under its parent: should the parent go during the nested event loop, the
    // dialog goes with it and this guard turns null instead of deleting it twice.
    QPointer<QDialog> dialog;
    // The widget pointers below belong to the dialog and are valid just as long as it lives.
    KeystoneCanvas* canvas = nullptr;
    std::array<QDoubleSpinBox*, 8> cornerFields{};  // X then Y of each corner, corners in order
    QSlider* sizeSlider = nullptr;
    QDoubleSpinBox* sizeField = nullptr;
    // The shape that counts as 100 %. Typing, dragging and Reset replace it; the size controls
    // scale from it and leave it alone.
    KeystoneCorners base;
    // Set while code writes the corner fields, so that their valueChanged signals are not taken
    // for typing.
    bool updatingCornerFields = false;
    // The same for the slider and the size field, which also write to each other.
    bool updatingSize = false;
    Apply apply;
};

KeystoneEditor::KeystoneEditor(QWidget* parent, const QString& title, const KeystoneCorners& initial, Apply apply_)
    : dialog(new QDialog(parent, Qt::WindowFlags()))
    , base(initial)
    , apply(std::move(apply_))
{
    dialog->setObjectName(QStringLiteral("keystoneEditor"));
    dialog->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dialog);

    auto* hint = new QLabel(qtTrId("multi_output.keystone_hint"), dialog);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    canvas = new KeystoneCanvas(dialog);
    canvas->setObjectName(QStringLiteral("keystoneCanvas"));
    canvas->corners = initial;
    layout->addWidget(canvas, 1);

    auto* grid = new QGridLayout;
    buildCornerFields(grid);
    layout->addLayout(grid);

    auto* sizeRow = new QHBoxLayout;
    buildSizeControls(sizeRow);
    layout->addLayout(sizeRow);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Reset has neither the accept nor the reject role, so the button box signals above do not
    // report it and it needs its own connection. The dialog stays open after it.
    QObject::connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, dialog, [this] { reset(); });

    // The fields are filled before their signals are connected, so opening the editor applies
    // nothing.
    setCornerFields(initial);
    // The dialog is the context object of these connections, so they end with it, at the latest in
    // the editor's destructor, and the captured this cannot dangle.
    for (QDoubleSpinBox* field : cornerFields)
        QObject::connect(field, &QDoubleSpinBox::valueChanged, dialog, [this] { cornerFieldChanged(); });
    QObject::connect(sizeSlider, &QSlider::valueChanged, dialog, [this](int value) { sliderChanged(value); });
    QObject::connect(sizeField, &QDoubleSpinBox::valueChanged, dialog, [this](double value) { sizeFieldChanged(value); });
    canvas->onCornersChanged = [this](const KeystoneCorners& corners) { canvasDragged(corners); };
    dialog->resize(uiScaledSize(560, 560));
}

void KeystoneEditor::buildCornerFields(QGridLayout* grid)
{
    // The order must match KeystoneCorners::corners, clockwise from the top left, because the row
    // number is also the corner index. The IDs are only marked here; qtTrId looks up the text when
    // the fields are built.
    static const char* const labelIds[4] = {
        QT_TRID_NOOP("multi_output.corner.top_left"),
        QT_TRID_NOOP("multi_output.corner.top_right"),
        QT_TRID_NOOP("multi_output.corner.bottom_right"),
        QT_TRID_NOOP("multi_output.corner.bottom_left"),
    };
    for (int corner = 0; corner < 4; ++corner) {
        grid->addWidget(new QLabel(qtTrId(labelIds[corner]), dialog), corner, 0);
        for (int axis = 0; axis < 2; ++axis) {
            auto* field = new QDoubleSpinBox(dialog);
            field->setObjectName(QStringLiteral("keystoneCorner%1%2").arg(corner).arg(axis == 0 ? 'X' : 'Y'));
            // Needed before a value is set: a spin box starts with a range up to 99.99 and would
            // clamp 100. A corner at 1 scaled to 150 % about 0.5 lands at 1.25, which is the upper
            // end here.
            field->setRange(-25, 125);
            field->setDecimals(1);
            field->setSingleStep(0.5);
            field->setSuffix(axis == 0 ? QStringLiteral(" % X") : QStringLiteral(" % Y"));
            // Corner 2 (bottom right) with axis 1 (Y) goes to slot 5; setCornerFields and
            // cornerFieldChanged use the same layout.
            cornerFields[std::size_t(corner * 2 + axis)] = field;
            grid->addWidget(field, corner, axis + 1);
        }
    }
}

void KeystoneEditor::buildSizeControls(QHBoxLayout* row)
{
    const QString tip = qtTrId("multi_output.keystone_size_tooltip");
    row->addWidget(new QLabel(qtTrId("multi_output.keystone_size"), dialog));
    sizeSlider = new QSlider(Qt::Horizontal, dialog);
    sizeSlider->setObjectName(QStringLiteral("keystoneSizeSlider"));
    // The slider holds whole numbers, so it counts tenths of a percent: 200 is 20.0 %, 1000 is
    // 100.0 % and 1500 is 150.0 %. The range has to match the size field's 20 to 150.
    sizeSlider->setRange(200, 1500);
    sizeSlider->setValue(1000);
    sizeSlider->setToolTip(tip);
    row->addWidget(sizeSlider, 1);
    sizeField = new QDoubleSpinBox(dialog);
    sizeField->setObjectName(QStringLiteral("keystoneSizeSpin"));
    sizeField->setRange(20, 150);
    sizeField->setDecimals(1);
    sizeField->setSingleStep(0.5);
    sizeField->setSuffix(QStringLiteral(" %"));
    sizeField->setValue(100);
    sizeField->setToolTip(tip);
    row->addWidget(sizeField);
}

bool KeystoneEditor::exec()
{
    // Blocks in a nested event loop while the handlers apply each change. A dialog destroyed in
    // that loop counts as not accepted, so the caller puts the initial corners back.
    const int result = dialog->exec();
    return dialog && result == QDialog::Accepted;
}

void KeystoneEditor::setCornerFields(const KeystoneCorners& corners)
{
    // Each setValue may emit valueChanged. Without the flag, the first one would make
    // cornerFieldChanged read one new value and seven old ones and apply that mixed shape.
    updatingCornerFields = true;
    for (std::size_t i = 0; i < corners.corners.size(); ++i) {
        // Corners are fractions of the picture and the fields show percent: 0.25 becomes 25.0.
        cornerFields[i * 2]->setValue(corners.corners[i].x() * 100.0);
        cornerFields[i * 2 + 1]->setValue(corners.corners[i].y() * 100.0);
    }
    updatingCornerFields = false;
}

void KeystoneEditor::resetSizeControls()
{
    // Puts the controls at 100 % without running their handlers, which would otherwise scale and
    // apply the base once more.
    updatingSize = true;
    sizeSlider->setValue(1000);
    sizeField->setValue(100);
    updatingSize = false;
}

void KeystoneEditor::showOnCanvas(const KeystoneCorners& corners)
{
    // Writing the corners does not repaint by itself, hence the update() that follows.
    canvas->corners = corners;
    canvas->update();
}

void KeystoneEditor::cornerFieldChanged()
{
    if (updatingCornerFields)
        return;
    KeystoneCorners corners;
    // All eight fields are read, so corners that were not edited also take on the fields' one
    // decimal: 0.12345 is shown as 12.3 and comes back as 0.123.
    for (std::size_t i = 0; i < corners.corners.size(); ++i)
        corners.corners[i] = QPointF(cornerFields[i * 2]->value() / 100.0, cornerFields[i * 2 + 1]->value() / 100.0);
    showOnCanvas(corners);
    apply(corners);
    // The edited shape becomes the new 100 %. After sizing to 80 % and then typing a corner, the
    // size controls return to 100 and later sizing starts from the typed shape.
    base = corners;
    resetSizeControls();
}

void KeystoneEditor::canvasDragged(const KeystoneCorners& corners)
{
    // The canvas is the source of this change, so just the fields have to follow.
    setCornerFields(corners);
    apply(corners);
    base = corners;
    resetSizeControls();
}

void KeystoneEditor::sliderChanged(int value)
{
    if (updatingSize)
        return;
    const double percent = value / 10.0;
    // The size field would answer setValue with sizeFieldChanged and apply the same size a second
    // time. A slider value of 855 arrives there as 85.5.
    updatingSize = true;
    sizeField->setValue(percent);
    updatingSize = false;
    applySize(percent);
}

void KeystoneEditor::sizeFieldChanged(double percent)
{
    if (updatingSize)
        return;
    updatingSize = true;
    // Rounded, not truncated: a product that lands just below 855 would otherwise put the slider
    // at 854. The slider's own handler is held back by the flag.
    sizeSlider->setValue(int(std::lround(percent * 10.0)));
    updatingSize = false;
    applySize(percent);
}

void KeystoneEditor::reset()
{
    // Applied at once like any other edit, yet still open to the operator's choice: OK saves the
    // uncorrected picture, Cancel brings back the corners from before the editor opened.
    const KeystoneCorners identity;
    showOnCanvas(identity);
    setCornerFields(identity);
    apply(identity);
    base = identity;
    resetSizeControls();
}

// The base stays as it is, so returning to 100 % gives the base shape back exactly.
void KeystoneEditor::applySize(double percent)
{
    // Scales from the base and not from the corners on show, so sizes do not pile up: going to 50
    // % and then to 80 % gives 80 % of the base, not 40 %.
    const KeystoneCorners scaled = scaledAboutCentroid(base, percent);
    showOnCanvas(scaled);
    setCornerFields(scaled);
    apply(scaled);
}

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

// Fills and empties the screen table of the window passed in. Holds no state of its own: the rows
// live in the window's grid and widget list.
struct MultiOutputWindowKeystones
{
    // One row of the screen table: name, users, correction state and the editor button.
    static void addTableRow(MultiOutputWindow& window, int row, const QString& title, const QString& usage,
                            const KeystoneCorners& corners, const QString& buttonName, std::function<void()> open)
    {
        QWidget* parent = window.screensGroup;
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
        QObject::connect(button, &QPushButton::clicked, &window, [open = std::move(open)] {
            const std::function<void()> run = open;
            run();
        });

        window.screensGrid->addWidget(titleLabel, row, 0);
        window.screensGrid->addWidget(usageLabel, row, 1);
        window.screensGrid->addWidget(stateLabel, row, 2);
        window.screensGrid->addWidget(button, row, 3);
        // A list without ownership; the widgets belong to the group box. It has to be emptied
        // whenever they go, as clearTable and the keystone window's destroyed handler do.
        window.keystones.tableWidgets << titleLabel << usageLabel << stateLabel << button;
    }

    static void clearTable(MultiOutputWindow& window)
    {
        // takeAt hands over the layout item, which is deleted here, but not its widget. Taking
        // index 0 until it yields null empties the grid.
        while (QLayoutItem* item = window.screensGrid->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // deleteLater leaves the widget alive until control returns to the event loop, so
                // it is hidden now to keep old rows from showing through the new ones. Deleting at
                // once is no option: the rebuild can run inside the click handler of one of these
                // buttons.
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        window.keystones.tableWidgets.clear();
    }
};

void MultiOutputWindow::buildKeystoneWindow()
{
    // Builds once; while the keystone window exists, further calls change nothing.
    if (keystoneWin)
        return;
    // A child of this window's parent, not of this window, so either of the two may be destroyed
    // first.
    auto* window = new QWidget(parentWidget(), kKeystoneWindowFlags);
    window->setObjectName(QStringLiteral("keystoneWindow"));
    // A plain QWidget needs this attribute to paint a background set by a style sheet.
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
    connect(window, &QObject::destroyed, this, [this] {
        // The group box, label and grid go with their window. refreshScreenTable checks the grid
        // pointer, so a later call returns early and touches no deleted layout.
        screensGroup = nullptr;
        screensHintLabel = nullptr;
        screensGrid = nullptr;
        keystones.tableWidgets.clear();
    });
}

KeystoneCorners MultiOutputWindow::keystoneForScreen(const QString& screenName) const
{
    if (screenName.isEmpty())
        return {};
    // A screen without an entry is uncorrected; applyKeystoneToTarget relies on this when it
    // removes identity keystones.
    return config.screenKeystones.value(screenName, KeystoneCorners{});
}

void MultiOutputWindow::refreshMainScreen()
{
    // Without the hook the name is empty, which stands for a program output that is on no screen.
    const QString name = hooks.programScreenName ? hooks.programScreenName() : QString();
    if (name == mainScreenName)
        return;
    // Stored before the calls below, since applyProgramKeystones and the table's user column read
    // it.
    mainScreenName = name;

    // The program keystone from before keystones belonged to screens moves to the first screen
    // the program output is seen on, once.
    if (!name.isEmpty() && !isIdentityKeystone(config.mainKeystone) && !config.screenKeystones.contains(name)) {
        // Clearing the old keystone after the move is what makes this happen once: the next screen
        // change finds an identity there. A screen with its own entry keeps it, and the old
        // keystone then waits for a later screen without one.
        config.screenKeystones.insert(name, config.mainKeystone);
        config.mainKeystone = KeystoneCorners{};
        saveMultiOutputConfig(config);
    }

    // Runs after the move, so a keystone just handed to this screen takes effect in the same call.
    applyProgramKeystones();
    if (mainScreenLabel)
        retranslate();
    refreshScreenTable();
}

void MultiOutputWindow::applyProgramKeystones()
{
    // The picture on the screen and the program NDI output have separate keystones, and both are
    // sent. An empty screen name gives default corners, so a keystone of the previous screen does
    // not stay active.
    const KeystoneCorners screenKeystone = keystoneForScreen(mainScreenName);
    if (hooks.setProgramKeystone)
        hooks.setProgramKeystone(keystoneHomography(screenKeystone), !isIdentityKeystone(screenKeystone));
    const KeystoneCorners& ndiKeystone = config.programOutputKeystones[kProgramNdiOutput];
    if (hooks.setOutputKeystone)
        hooks.setOutputKeystone(kProgramNdiOutput, keystoneHomography(ndiKeystone), !isIdentityKeystone(ndiKeystone));
}

void MultiOutputWindow::applyKeystoneToTarget(const QString& target, int index, const KeystoneCorners& corners)
{
    // A name selects a screen and the index is ignored; an empty name leaves the choice to the
    // index. This changes the configuration in memory and the running outputs but saves nothing,
    // so it can be called for every step of a drag.
    if (target.isEmpty()) {
        if (index == kProgramNdiTarget) {
            config.programOutputKeystones[kProgramNdiOutput] = corners;
            if (hooks.setOutputKeystone)
                hooks.setOutputKeystone(kProgramNdiOutput, keystoneHomography(corners), !isIdentityKeystone(corners));
        } else if (index >= 0 && index < kDeckCount) {
            // Stored even when the deck object does not exist; just the live update needs one.
            config.aux[std::size_t(index)].keystone = corners;
            if (decks[std::size_t(index)])
                decks[std::size_t(index)]->setNdiKeystone(corners);
        }
        return;
    }

    // An uncorrected screen is kept as a missing entry, so the map holds corrected screens alone.
    if (isIdentityKeystone(corners))
        config.screenKeystones.remove(target);
    else
        config.screenKeystones.insert(target, corners);
    // Reads the keystone back from the map, so the map has to be updated first.
    if (target == mainScreenName)
        applyProgramKeystones();
    // A deck placed on the screen gets the keystone whether or not it is enabled, so it is in
    // place the moment the deck is switched on.
    for (int i = 0; i < kDeckCount; ++i) {
        const AuxOutputConfig& aux = config.aux[std::size_t(i)];
        if (aux.target == 0 && aux.screen == target && config.multiDeckMode && decks[std::size_t(i)])
            decks[std::size_t(i)]->setKeystone(corners);
    }
}

void MultiOutputWindow::setKeystoneTestPattern(const QString& target, int index, bool on)
{
    if (target.isEmpty()) {
        if (index >= kProgramOutputTargetBase) {
            // Turns the target index back into an output number: 101 - 100 is output 1.
            if (hooks.setOutputTestPattern)
                hooks.setOutputTestPattern(index - kProgramOutputTargetBase, on);
        } else if (index >= 0 && index < kDeckCount && decks[std::size_t(index)]) {
            // The second argument tells the deck which picture is edited: true for its NDI
            // picture, false for its screen in the loop below.
            decks[std::size_t(index)]->setKeystoneEditing(on, true);
        }
        return;
    }

    // One screen can match the program output and several decks, and each match gets the pattern.
    if (target == mainScreenName && hooks.setProgramTestPattern)
        hooks.setProgramTestPattern(on);
    if (!config.multiDeckMode)
        return;
    for (int i = 0; i < kDeckCount; ++i) {
        const AuxOutputConfig& aux = config.aux[std::size_t(i)];
        // Needs an enabled deck, unlike applyKeystoneToTarget, which also prepares decks that are
        // switched off.
        if (aux.enabled && aux.target == 0 && aux.screen == target && decks[std::size_t(i)])
            decks[std::size_t(i)]->setKeystoneEditing(on, false);
    }
}

QString MultiOutputWindow::screenUsers(const QString& screenName) const
{
    QStringList users;
    // With no program screen both names could be empty and would compare equal, hence the first
    // check.
    if (!screenName.isEmpty() && screenName == mainScreenName)
        users << qtTrId("multi_output.output_title").arg(1);
    for (int i = 0; i < kDeckCount; ++i) {
        const AuxOutputConfig& aux = config.aux[std::size_t(i)];
        // The program is output 1, so deck 0 is listed as output 2 and deck 1 as output 3. A
        // screen used by the program and deck 0 lists outputs 1 and 2, joined by a comma.
        if (config.multiDeckMode && aux.enabled && aux.target == 0 && aux.screen == screenName)
            users << qtTrId("multi_output.output_title").arg(i + 2);
    }
    return users.join(QStringLiteral(", "));
}

void MultiOutputWindow::refreshScreenTable()
{
    // Nothing to fill before the window is built or after it has been destroyed.
    if (!keystoneWin || !screensGrid)
        return;
    MultiOutputWindowKeystones::clearTable(*this);

    const QString usedBy = qtTrId("multi_output.screen_used_by");
    int row = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        // The row keeps the name, not the QScreen pointer, because a screen can be unplugged while
        // its row is still on show.
        const QString name = screen->name();
        const QString users = screenUsers(name);
        MultiOutputWindowKeystones::addTableRow(
            *this, row, displayName(screen), users.isEmpty() ? qtTrId("multi_output.screen_unused") : usedBy.arg(users),
            keystoneForScreen(name), QStringLiteral("multiOutputScreenKeystone%1").arg(row),
            [this, name] { editKeystoneTarget(name, -1); });
        ++row;
    }

    if (ndiOutputsEnabled) {
        MultiOutputWindowKeystones::addTableRow(
            *this, row++, kNdiLabel, usedBy.arg(qtTrId("multi_output.program_output").arg(kNdiLabel)),
            config.programOutputKeystones[kProgramNdiOutput], QStringLiteral("multiOutputProgramKeystone%1").arg(kNdiLabel),
            [this] { editKeystoneTarget(QString(), kProgramNdiTarget); });
    }

    // Decks without an NDI name get no row, and the row number runs on without gaps: two screens,
    // the program NDI row and one named deck fill rows 0 to 3. Object names use the output number
    // instead, so a deck's button keeps its name when rows above it come or go.
    for (int i = 0; i < kDeckCount; ++i) {
        const QString& ndiName = ndiOutputNames[std::size_t(i)];
        if (ndiName.isEmpty())
            continue;
        const int outputNumber = i + 2;
        MultiOutputWindowKeystones::addTableRow(
            *this, row++, QStringLiteral("NDI %1").arg(ndiName),
            usedBy.arg(qtTrId("multi_output.output_title").arg(outputNumber)), config.aux[std::size_t(i)].keystone,
            QStringLiteral("multiOutputAuxKeystone%1").arg(outputNumber), [this, i] { editKeystoneTarget(QString(), i); });
    }
}

void MultiOutputWindow::editKeystoneTarget(const QString& target, int index)
{
    // A copy: the caller's string may belong to a table row that is rebuilt while the editor is open.
    const QString name = target;
    QString title;
    KeystoneCorners initial;
    if (!name.isEmpty()) {
        // Kept as a copy for Cancel, because the live edits overwrite the configured keystone.
        initial = keystoneForScreen(name);
        title = qtTrId("multi_output.keystone_screen_title").arg(name);
    } else if (index == kProgramNdiTarget) {
        initial = config.programOutputKeystones[kProgramNdiOutput];
        title = qtTrId("multi_output.keystone_program_title").arg(kNdiLabel);
    } else if (index >= 0 && index < kDeckCount) {
        initial = config.aux[std::size_t(index)].keystone;
        title = qtTrId("multi_output.keystone_title").arg(index + 2);
    } else {
        // An index that names no target leaves before a test pattern is switched on.
        return;
    }

    QWidget* parent = keystoneWin ? keystoneWin.data() : static_cast<QWidget*>(this);
    KeystoneEditor editor(parent, title, initial,
                          [this, name, index](const KeystoneCorners& corners) { applyKeystoneToTarget(name, index, corners); });
    // Switched on before the nested event loop and off right after it, so OK and Cancel both end
    // the pattern.
    setKeystoneTestPattern(name, index, true);
    const bool accepted = editor.exec();
    setKeystoneTestPattern(name, index, false);
    // The live edits have already put the final corners into the configuration, so OK just saves
    // it. Cancel sends the initial corners the same way as an edit, which restores the
    // configuration and the outputs together.
    if (accepted)
        saveMultiOutputConfig(config);
    else
        applyKeystoneToTarget(name, index, initial);
    // The correction state shown in the table may have changed with the edit.
    refreshScreenTable();
}

} // namespace plovis
