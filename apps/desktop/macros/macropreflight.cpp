#include "macros/macropreflight.h"

#include "playlist/clipsettingspatch.h"
#include "playlist/macrovalidation.h"
#include "playlist/playlistmodel.h"

#include <QHash>

#include <optional>
#include <utility>

namespace {

QString text(const char* literal)
{
    return QString::fromUtf8(literal);
}

// OUT points differ when one is set and the other not, or both are set to other values.
bool pointsDiffer(const PlaylistItemSettings& a, const PlaylistItemSettings& b)
{
    return a.inPointMs != b.inPointMs || a.outPointMs != b.outPointMs;
}

bool setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

MacroPreflight::MacroPreflight(PlaylistModel* model, std::function<QDateTime()> currentDateTime)
    : model_(model)
    , currentDateTime_(std::move(currentDateTime))
{
}

bool MacroPreflight::checkStepTarget(const MacroStep& step, QString* error, bool checkSettings) const
{
    if (!model_)
        return setError(error, text("Playlist unavailable / プレイリストを利用できません"));
    if (step.type != MacroStepType::Cue && step.type != MacroStepType::Take
        && step.type != MacroStepType::ItemSettings)
        return true;
    if (step.documentId != model_->documentId())
        return setError(error, text("Different playlist document / 別のプレイリスト文書を参照しています"));
    const std::optional<PlaylistItem> item = model_->item(step.itemId);
    if (!item)
        return setError(error, text("Missing target clip / 対象のクリップがありません"));
    if (model_->isItemOffline(step.itemId) || model_->isItemAnalyzing(step.itemId))
        return setError(error, text("Target is offline or importing / 対象がオフラインまたは読込中です"));
    if (item->sourceType != PlaylistSourceType::File)
        return setError(error, text("Unsupported source / この素材形式はマクロ未対応です"));
    if (step.type != MacroStepType::ItemSettings) {
        if (item->mediaType != PlaylistMediaType::Video && item->mediaType != PlaylistMediaType::Audio
            && item->mediaType != PlaylistMediaType::StillImage)
            return setError(error, text("Select a standard video, audio or still clip / "
                                        "通常の動画・音声・静止画を選択してください"));
        return true;
    }
    if (model_->isItemSettingsLocked(step.itemId))
        return setError(error, text("Clip settings are locked / クリップ設定がロックされています"));
    if (!checkSettings)
        return true;
    PlaylistItemSettings patched;
    QString patchError;
    if (!applyClipSettingsPatchStrict(item->settings, step.settingsPatch, &patched, &patchError))
        return setError(error, patchError);
    if (model_->areItemPointsLocked(step.itemId) && pointsDiffer(patched, item->settings))
        return setError(error, text("In/Out are locked during playout / 送出中のIn/Outは変更できません"));
    if (patched.gotoTargetItemId != 0 && !model_->item(patched.gotoTargetItemId))
        return setError(error, text("GOTO target is missing / GOTO先がありません"));
    if (!model_->fitsKnownDuration(step.itemId, patched))
        return setError(error, text("In/Out exceeds the known media duration / In/Outが素材尺を超えています"));
    return true;
}

QDateTime MacroPreflight::scheduledTakeTime(const MacroDefinition& macro, int index)
{
    if (index < 0 || index >= macro.steps.size())
        return {};
    const MacroStep& take = macro.steps.at(index);
    if (!take.requireReady)
        return {};
    for (int i = index - 1; i >= 0; --i) {
        const MacroStep& step = macro.steps.at(i);
        if (!step.enabled)
            continue;
        if (step.type == MacroStepType::Take)
            break;
        if (step.type == MacroStepType::WaitUntil)
            return step.scheduledAt;
    }
    return take.scheduledAt;
}

QStringList MacroPreflight::preflightMacro(const MacroDefinition& macro) const
{
    QStringList issues;
    QString validationError;
    if (!validateMacros({macro}, &validationError))
        issues.append(validationError);
    const auto numbered = [](int n, const QString& message) { return QStringLiteral("#%1: %2").arg(n).arg(message); };
    // The settings each clip will have once the macro's earlier itemSettings steps have run.
    QHash<quint64, PlaylistItemSettings> planned;
    int enabledCount = 0;
    QDateTime previousWait;
    for (int i = 0; i < macro.steps.size(); ++i) {
        const MacroStep& step = macro.steps.at(i);
        if (!step.enabled)
            continue;
        ++enabledCount;
        const int n = i + 1;
        QString error;
        const bool targetUsable = checkStepTarget(step, &error, false);
        if (!targetUsable) {
            issues.append(numbered(n, error));
        } else if (step.type == MacroStepType::ItemSettings) {
            const std::optional<PlaylistItem> item = model_->item(step.itemId);
            const PlaylistItemSettings base = planned.contains(step.itemId) ? planned.value(step.itemId)
                                                                             : item->settings;
            PlaylistItemSettings patched;
            QString patchError;
            if (!applyClipSettingsPatchStrict(base, step.settingsPatch, &patched, &patchError))
                issues.append(numbered(n, patchError));
            else if (model_->areItemPointsLocked(step.itemId) && pointsDiffer(patched, base))
                issues.append(numbered(n, text("送出中のIn/Outは変更できません / In/Out are locked")));
            else if (patched.gotoTargetItemId != 0 && !model_->item(patched.gotoTargetItemId))
                issues.append(numbered(n, text("GOTO先がありません / GOTO target missing")));
            else if (model_->fitsKnownDuration(step.itemId, patched))
                planned.insert(step.itemId, patched);
            else
                issues.append(numbered(n, text("In/Outが素材尺を超えています / In/Out exceeds the known media duration")));
        }
        if (step.type == MacroStepType::Take) {
            const QDateTime deadline = scheduledTakeTime(macro, i);
            if (deadline.isValid() && deadline < currentDateTime_())
                issues.append(numbered(n, text("送出時刻が過去です / TAKE time is in the past")));
        }
        if (step.type == MacroStepType::WaitUntil) {
            if (!step.scheduledAt.isValid() || step.scheduledAt < currentDateTime_())
                issues.append(numbered(n, text("時刻が未設定または過去です / Scheduled time is invalid or past")));
            if (previousWait.isValid() && step.scheduledAt < previousWait)
                issues.append(numbered(n, text("予約時刻の順序が逆です / Schedule runs backwards")));
            previousWait = step.scheduledAt;
        }
    }
    if (enabledCount == 0)
        issues.append(text("有効なステップがありません / No enabled steps"));
    return issues;
}
