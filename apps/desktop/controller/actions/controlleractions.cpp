#include "controller/actions/controlleractions.h"

#include <QMessageBox>
#include <QPushButton>

ControllerOperations::Result invokeControllerAction(ControllerOperations* operations,
                                                    ControllerOperations::Action action, quint64 itemId)
{
    if (!operations)
        return ControllerOperations::Status::Unavailable;
    return operations->execute(action, QVariantList{QVariant::fromValue<qulonglong>(itemId)});
}

bool confirmClipRemoval(QWidget* parent, const QString& clipName, bool fillerContent)
{
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("clipRemoveConfirmDialog"));
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(qtTrId("clip_remove.title"));
    // The name comes from a file or a document: never let it read as markup.
    box.setTextFormat(Qt::PlainText);
    const QString question = fillerContent ? qtTrId("clip_remove.question_filler") : qtTrId("clip_remove.question");
    box.setText(QString(question).replace(QLatin1String("%1"), clipName));
    box.setInformativeText(qtTrId("clip_remove.detail"));
    QPushButton* remove = box.addButton(qtTrId("clip_remove.remove"), QMessageBox::DestructiveRole);
    remove->setObjectName(QStringLiteral("clipRemoveConfirmButton"));
    QPushButton* cancel = box.addButton(qtTrId("clip_remove.cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == remove;
}
