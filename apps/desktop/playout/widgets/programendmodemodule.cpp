/*
 * Shows the End Mode text that an installed describer function makes from the stored settings and
 * repeat pass. Settings and describer may arrive in either order, since each setter ends in
 * updateLabel(), which builds the text anew.
 */
#include "playout/widgets/programendmodemodule.h"

#include "playout/widgets/programpanel_p.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using namespace programpanel_detail;

ProgramEndModeModule::ProgramEndModeModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
{
    const ModuleFrame frame =
        buildModuleFrame(this, QStringLiteral("programEndModeModule"), qtTrId("edit.end_mode.title"));
    title = frame.title;
    value = new QLabel(this);
    value->setObjectName(QStringLiteral("programEndModeValue"));
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumHeight(s(30));
    value->setWordWrap(true);
    value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    frame.layout->addWidget(value);
}

void ProgramEndModeModule::setEndMode(const PlaylistItemSettings& newSettings, int passCount)
{
    settings = newSettings;
    hasEndMode = true;
    pass = std::max(passCount, 0);
    updateLabel();
}

void ProgramEndModeModule::clearEndMode()
{
    // The settings stay stored but are ignored while this flag is off.
    hasEndMode = false;
    pass = 0;
    updateLabel();
}

void ProgramEndModeModule::setDescriber(Describer newDescriber)
{
    describer = std::move(newDescriber);
    updateLabel();
}

void ProgramEndModeModule::retranslateUi()
{
    setAccessibleName(qtTrId("program.end_mode.panel_accessible"));
    title->setText(qtTrId("edit.end_mode.title"));
    updateLabel();
}

void ProgramEndModeModule::updateLabel()
{
    QString text = QStringLiteral("\u2014");
    // Both are needed: calling an empty std::function throws. Until a describer is set, the dash
    // stays even with an End Mode stored. After a language change the describer is called again,
    // so its words can change too.
    if (hasEndMode && describer)
        text = describer(settings, pass).toUpper();
    setTextIfChanged(value, text);
    setAccessibleNameIfChanged(value, tr1("program.end_mode.accessible", text));
}
