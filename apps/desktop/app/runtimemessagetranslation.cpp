/*
 * Turns English runtime messages into Japanese for display when the installed UI translation is
 * Japanese, and otherwise hands them back untouched. A constant table of English and Japanese
 * pairs is turned once, at the first line that needs it, into a hash of fixed phrases and an
 * ordered list of anchored regular expressions. A message is split at line breaks, and each line
 * tries the phrases, then the patterns, then a short "prefix: rest" split. Captured values and the
 * rest after a prefix go through the same steps again, down to a fixed depth. Text that nothing
 * recognises stays as it came, so an unlisted message still appears in English.
 */
#include "app/runtimemessagetranslation.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

// One table row, two string literals that live as long as the program, so nothing here is owned or
// freed. buildRuntimeMessageRules() reads both as UTF-8, so the source text must be compiled to
// UTF-8 literals for the Japanese to survive.
struct RuntimeMessagePair
{
    // Must equal the runtime text character for character, including letter case and the closing
    // full stop; only blanks around the line are forgiven. When the wording of a message changes
    // where it is produced, its row has to change too, or the row no longer matches.
    const char* english;
    // May place the markers in another order than the English, repeat one or leave one out,
    // because they are looked up by digit and not by position. A marker whose digit does not occur
    // in the English text is shown literally.
    const char* japanese;
};

// English templates whose text holds "%1".."%9" become patterns, all others exact phrases.
// Japanese style: polite endings, "ON AIR", "DSK", "EDIT", "GOTO" and model names kept in Latin
// letters, the full-width colon instead of ": ".
const RuntimeMessagePair runtimeMessagePairs[] = {
    // Phrase patterns, tried in this order; the first match wins.
    {"Could not execute End Mode \"%1\".",
     "終了モード「%1」を実行できませんでした。"},
    {"EDIT %1 failed.",
     "EDIT の %1 に失敗しました。"},
    {"Playlist JSON string exceeds %1 characters.",
     "プレイリストの JSON 文字列が %1 文字を超えています。"},
    {"Playlist JSON strings exceed %1 characters in total.",
     "プレイリストの JSON 文字列が合計 %1 文字を超えています。"},
    {"Playlist JSON exceeds %1 values.",
     "プレイリストの JSON の値が %1 個を超えています。"},
    {"Playlist JSON exceeds %1 bytes.",
     "プレイリストの JSON が %1 バイトを超えています。"},
    {"Invalid JSON at offset %1: %2",
     "JSON が正しくありません（位置 %1）：%2"},
    {"Playlist document version %1 is not supported.",
     "プレイリストファイルのバージョン %1 には対応していません。"},
    {"Playlist document exceeds %1 playlists.",
     "プレイリストが %1 個を超えています。"},
    {"Playlist number %1 is duplicated.",
     "プレイリスト番号 %1 が重複しています。"},
    {"Playlist document exceeds %1 clips.",
     "クリップが %1 個を超えています。"},
    {"Playlist clip ID %1 is duplicated.",
     "クリップ ID %1 が重複しています。"},
    {"Playlist file exceeds %1 bytes.",
     "プレイリストファイルが %1 バイトを超えています。"},
    {"Playlist %1 has an invalid mode.",
     "プレイリスト %1 のモードが正しくありません。"},
    {"Clip ID %1 refers to missing playlist %2.",
     "クリップ ID %1 が存在しないプレイリスト %2 を参照しています。"},
    {"Playlist %1 has an invalid clip order at ID %2.",
     "プレイリスト %1 のクリップの順序が正しくありません（ID %2）。"},
    {"Clip ID %1 contains invalid settings.",
     "クリップ ID %1 の設定が正しくありません。"},
    {"Clip ID %1 has an invalid display color.",
     "クリップ ID %1 の表示色が正しくありません。"},
    {"Clip ID %1 has an invalid media type.",
     "クリップ ID %1 の素材の種類が正しくありません。"},
    {"Clip ID %1 has no media file path.",
     "クリップ ID %1 に素材ファイルのパスがありません。"},
    {"Clip ID %1 has an invalid source type.",
     "クリップ ID %1 のソースの種類が正しくありません。"},
    {"Clip ID %1 refers to missing GOTO target %2.",
     "クリップ ID %1 の GOTO 先 %2 がありません。"},
    {"Unknown setting %1.%2.",
     "不明な設定 %1.%2 です。"},
    {"Unknown clip setting: %1.",
     "不明なクリップ設定：%1"},
    {"Unknown runtime operation: %1.",
     "不明な操作：%1"},
    {"Macro ID is invalid or duplicated: %1.",
     "マクロ ID が正しくないか重複しています：%1"},
    {"Target clip %1 is missing.",
     "対象のクリップ %1 がありません。"},
    {"Invalid macro step %1 in %2.",
     "%2 のステップ %1 が正しくありません。"},
    {"Macro %1, step %2: %3",
     "マクロ %1、ステップ %2：%3"},
    {"PRIMARY LOST - the secondary continues on its own (%1).",
     "プライマリー喪失 — セカンダリーが単独で継続します（%1）。"},
    {"SECONDARY LOST - the primary continues on its own (%1).",
     "セカンダリー喪失 — プライマリーが単独で継続します（%1）。"},
    {"Sync peer lost (%1).",
     "同期相手との接続が切れました（%1）。"},
    {"Media transfer failed: %1",
     "素材の転送に失敗しました：%1"},
    {"The sync folder %1 cannot be created: %2",
     "同期フォルダー %1 を作成できません：%2"},
    {"the folder %1 cannot be created: %2",
     "フォルダー %1 を作成できません：%2"},
    {"%1 is not a folder",
     "%1 はフォルダーではありません"},
    {"UDP port %1 is in use: %2",
     "UDP ポート %1 は使用中です：%2"},
    {"TCP port %1/%2 is in use.",
     "TCP ポート %1/%2 は使用中です。"},
    {"Enter the %1-character network password configured on the switcher.",
     "スイッチャーに設定した %1 文字のネットワークパスワードを入力してください。"},
    {"Could not open RS-232 port (%1).",
     "RS-232 ポートを開けませんでした（%1）。"},
    {"LAN FTB requires firmware %1 or later (reported: %2).",
     "LAN での FTB にはファームウェア %1 以降が必要です（現在：%2）。"},
    {"No response to %1",
     "%1 に応答がありません"},
    {"Device rejected command: %1",
     "機器がコマンドを拒否しました：%1"},
    {"MIDI operation failed (%1).",
     "MIDI の操作に失敗しました（%1）。"},
    {"NDI add-on ABI 2 is required. Update Orvane and orvane-network-video-addon together. %1",
     "NDI アドオン（ABI 2）が必要です。Orvane と NDI アドオンを一緒に更新してください。%1"},
    {"NDI runtime worker could not start: %1",
     "NDI の処理を開始できませんでした：%1"},
    {"NDI output worker could not start: %1",
     "NDI 出力の処理を開始できませんでした：%1"},
    {"COM initialization failed: %1",
     "COM の初期化に失敗しました：%1"},
    {"Camera start failed: 0x%1",
     "仮想カメラを開始できませんでした：0x%1"},
    {"Unknown Controller skin: %1",
     "不明なスキン：%1"},
    {"Could not load Controller skin: %1 (%2)",
     "スキンを読み込めませんでした：%1（%2）"},
    {"The picture is too large to play (%1 x %2 pixels; at most %3 pixels a side and %4 megapixels).",
     "画像が大きすぎるため再生できません（%1 x %2 ピクセル。一辺 %3 ピクセル、%4 メガピクセルまで）。"},
    // Exact phrases.
    {"Playlist selection changed the standby clip.",
     "プレイリストの選択によりスタンバイのクリップが変わりました。"},
    {"The macro standby clip became unavailable.",
     "マクロのスタンバイクリップが使用できなくなりました。"},
    {"The macro standby clip settings changed.",
     "マクロのスタンバイクリップの設定が変わりました。"},
    {"A clip currently ON AIR cannot be deleted.",
     "ON AIR 中のクリップは削除できません。"},
    {"A clip currently in DSK cannot be deleted.",
     "DSK で使用中のクリップは削除できません。"},
    {"The clip cannot be deleted because DSK could not be turned off.",
     "DSK をオフにできなかったため、クリップを削除できません。"},
    {"The clip cannot be deleted because its preparation could not be released.",
     "クリップの準備を解除できなかったため、削除できません。"},
    {"ON AIR is unavailable.",
     "ON AIR は使用できません。"},
    {"The macro target no longer exists.",
     "マクロの対象がもう存在しません。"},
    {"Macro preparation and ON AIR support video, audio and still-image files in standard playlists only.",
     "マクロの準備と ON AIR は、標準プレイリストの動画・音声・静止画ファイルにのみ対応しています。"},
    {"The macro target is still being imported or converted.",
     "マクロの対象はまだ取り込み中または変換中です。"},
    {"The macro target file is unavailable.",
     "マクロの対象ファイルを使用できません。"},
    {"The macro target is currently used by DSK.",
     "マクロの対象は DSK で使用中です。"},
    {"Same-clip ON AIR retake is disabled.",
     "同じクリップの再 ON AIR は無効になっています。"},
    {"A macro preparation or ON AIR request is already pending, or its ID is invalid.",
     "マクロの準備または ON AIR の要求が処理中か、ID が正しくありません。"},
    {"Manual ON AIR or automatic NEXT/GOTO/REPEAT is already using the standby player.",
     "手動の ON AIR または自動の NEXT/GOTO/REPEAT がスタンバイのプレーヤーを使用中です。"},
    {"The macro crossfade duration is outside the supported range.",
     "マクロのクロスフェード時間が対応範囲外です。"},
    {"Timed ON AIR requires this exact clip to be ready.",
     "時刻指定の ON AIR には、このクリップの準備が完了している必要があります。"},
    {"The macro standby clip changed.",
     "マクロのスタンバイクリップが変わりました。"},
    {"The requested macro clip could not be prepared.",
     "要求されたマクロのクリップを準備できませんでした。"},
    {"The prepared macro clip could not be taken ON AIR.",
     "準備したマクロのクリップを ON AIR できませんでした。"},
    {"ON AIR could not switch OFF AIR.",
     "ON AIR を OFF AIR にできませんでした。"},
    {"Macro transport requires a supported file ON AIR.",
     "マクロの再生操作には、対応するファイルが ON AIR 中である必要があります。"},
    {"ON AIR playback did not start.",
     "ON AIR の再生が始まりませんでした。"},
    {"ON AIR did not pause.",
     "ON AIR が一時停止しませんでした。"},
    {"Unknown macro transport operation.",
     "不明なマクロの再生操作です。"},
    {"A macro operation is already pending, or its ID is invalid.",
     "マクロの操作が処理中か、ID が正しくありません。"},
    {"The ON AIR clip changed while macro playback was starting.",
     "マクロの再生開始中に ON AIR のクリップが変わりました。"},
    {"The macro playback rate or current media is unsupported.",
     "マクロの再生速度または現在の素材に対応していません。"},
    {"The macro playback rate was not applied.",
     "マクロの再生速度を適用できませんでした。"},
    {"OFF AIR released the macro standby reservation.",
     "OFF AIR によりマクロのスタンバイ予約が解除されました。"},
    {"MAL TAKE replaced the macro standby reservation.",
     "Filler Content の TAKE がマクロのスタンバイ予約に置き換わりました。"},
    {"The MAL item is not available.",
     "Filler Content の項目を使用できません。"},
    {"Manual ON AIR replaced the macro standby reservation.",
     "手動の ON AIR がマクロのスタンバイ予約に置き換わりました。"},
    {"Select a clip to take ON AIR.",
     "ON AIR するクリップを選択してください。"},
    {"Could not take the selected clip ON AIR.",
     "選択したクリップを ON AIR できませんでした。"},
    {"Could not retrieve the playlist clip to take ON AIR.",
     "ON AIR するプレイリストのクリップを取得できませんでした。"},
    {"Could not retrieve the latest clip information when ON AIR started.",
     "ON AIR 開始時に最新のクリップ情報を取得できませんでした。"},
    {"The clip was taken ON AIR, but Start Mode \"Play\" could not be started.",
     "クリップを ON AIR しましたが、開始モード「再生」を開始できませんでした。"},
    {"The macro standby reservation was replaced.",
     "マクロのスタンバイ予約が置き換わりました。"},
    {"The registered file could not be found.",
     "登録されたファイルが見つかりませんでした。"},
    {"Automatic NEXT/GOTO/REPEAT preparation has priority over the macro standby reservation.",
     "自動の NEXT/GOTO/REPEAT の準備がマクロのスタンバイ予約より優先されます。"},
    {"The next playlist clip could not be prepared.",
     "次のプレイリストのクリップを準備できませんでした。"},
    {"The prepared next playlist clip could not be taken ON AIR.",
     "準備した次のクリップを ON AIR できませんでした。"},
    {"The prepared repeat could not be taken ON AIR.",
     "準備したリピートを ON AIR できませんでした。"},
    {"The repeat state could not be advanced.",
     "リピートの状態を進められませんでした。"},
    {"The prepared repeat could not start playback.",
     "準備したリピートの再生を開始できませんでした。"},
    {"Select a valid playlist clip to send to DSK.",
     "DSK に送る有効なプレイリストのクリップを選択してください。"},
    {"Could not prepare the DSK clip.",
     "DSK のクリップを準備できませんでした。"},
    {"Could not display DSK.",
     "DSK を表示できませんでした。"},
    {"Could not execute DSK End Mode \"Stop\".",
     "DSK の終了モード「停止」を実行できませんでした。"},
    {"Could not execute DSK End Mode \"Pause\".",
     "DSK の終了モード「一時停止」を実行できませんでした。"},
    {"Could not execute DSK End Mode \"Repeat\".",
     "DSK の終了モード「リピート」を実行できませんでした。"},
    {"Could not execute DSK End Mode \"GOTO\".",
     "DSK の終了モード「GOTO」を実行できませんでした。"},
    {"Could not execute DSK End Mode \"Next\".",
     "DSK の終了モード「次へ」を実行できませんでした。"},
    {"Could not turn DSK off.",
     "DSK をオフにできませんでした。"},
    {"Could not play the DSK media.",
     "DSK の素材を再生できませんでした。"},
    {"Could not pause the DSK media.",
     "DSK の素材を一時停止できませんでした。"},
    {"DSK playback failed.",
     "DSK の再生に失敗しました。"},
    {"Could not restore the still image for playback.",
     "再生用の静止画を復元できませんでした。"},
    {"Failed to seek to the In point before playback.",
     "再生前に IN 点へ移動できませんでした。"},
    {"Playback failed.",
     "再生に失敗しました。"},
    {"Pause failed.",
     "一時停止に失敗しました。"},
    {"Playback rate change failed.",
     "再生速度の変更に失敗しました。"},
    {"Could not retrieve the latest playlist clip information during end processing.",
     "終了処理中に最新のクリップ情報を取得できませんでした。"},
    {"No eligible GOTO destination is selected or available.",
     "有効な GOTO 先が選択されていないか、使用できません。"},
    {"No eligible next playlist clip is available.",
     "有効な次のクリップがありません。"},
    {"ON AIR seek failed.",
     "ON AIR のシークに失敗しました。"},
    {"Failed to switch OFF AIR. The playback state was not changed.",
     "OFF AIR にできませんでした。再生状態は変わっていません。"},
    {"MEDIA OFFLINE",
     "素材オフライン"},
    {"ON AIR output stopped. Take the next clip; if it does not recover, restart Orvane.",
     "ON AIR の出力が止まりました。次のクリップを ON AIR してください。回復しない場合は Orvane を再起動してください。"},
    {"The player did not respond in time (the file itself may be fine).",
     "プレーヤーが時間内に応答しませんでした（ファイル自体は問題ない可能性があります）。"},
    {"Media preparation was cancelled.",
     "素材の準備が取り消されました。"},
    {"No standby player is available.",
     "スタンバイのプレーヤーがありません。"},
    {"Could not stop the previous input on the standby player.",
     "スタンバイのプレーヤーで前の入力を停止できませんでした。"},
    {"This input type is unavailable.",
     "この入力の種類は使用できません。"},
    {"No video frame arrived before the preparation deadline.",
     "準備の期限までに映像フレームが届きませんでした。"},
    {"DSK audio isolation could not be enforced.",
     "DSK の音声を分離できませんでした。"},
    {"Could not start repeated DSK playback.",
     "DSK のリピート再生を開始できませんでした。"},
    {"Could not stop the DSK media at its In point.",
     "DSK の素材を IN 点で停止できませんでした。"},
    {"Could not start the DSK stop worker.",
     "DSK の停止処理を開始できませんでした。"},
    {"The previous DSK source is still stopping.",
     "前の DSK ソースはまだ停止中です。"},
    {"Could not stop the DSK pipeline.",
     "DSK のパイプラインを停止できませんでした。"},
    {"No playable video stream was found in the DSK clip.",
     "DSK のクリップに再生できる映像がありません。"},
    {"No DSK frame arrived before the preparation deadline.",
     "準備の期限までに DSK のフレームが届きませんでした。"},
    {"Could not release the standby player.",
     "スタンバイのプレーヤーを解放できませんでした。"},
    {"Could not stop the previous ON AIR deck.",
     "前の ON AIR デッキを停止できませんでした。"},
    {"DSK GPU layer is unavailable on this platform.",
     "この環境では DSK の GPU レイヤーを使用できません。"},
    {"Could not stop the EDIT pipeline.",
     "EDIT のパイプラインを停止できませんでした。"},
    {"The previous EDIT source is still stopping.",
     "前の EDIT ソースはまだ停止中です。"},
    {"The media item could not be registered.",
     "素材を登録できませんでした。"},
    {"The media file does not exist.",
     "素材ファイルが存在しません。"},
    {"The media file is not a regular file.",
     "素材ファイルが通常のファイルではありません。"},
    {"Media analysis failed unexpectedly.",
     "素材の解析に予期せず失敗しました。"},
    {"The media analysis worker could not start.",
     "素材の解析処理を開始できませんでした。"},
    {"The playlist changed while the file was being read. Please import it again.",
     "読み込み中にプレイリストが変更されました。もう一度取り込んでください。"},
    {"Could not create the previous-session directory.",
     "前回のセッションのフォルダーを作成できませんでした。"},
    {"Playlist import was cancelled.",
     "プレイリストの取り込みが取り消されました。"},
    {"The playlist document root must be an object.",
     "プレイリストファイルの最上位はオブジェクトである必要があります。"},
    {"This is not a Orvane playlist document.",
     "Orvane のプレイリストファイルではありません。"},
    {"The playlist document contains no playlists.",
     "プレイリストファイルにプレイリストがありません。"},
    {"The active playlist number does not exist.",
     "アクティブなプレイリスト番号が存在しません。"},
    {"Could not open the playlist file for writing:",
     "プレイリストファイルを書き込み用に開けませんでした："},
    {"Could not write the complete playlist file:",
     "プレイリストファイルをすべて書き込めませんでした："},
    {"Could not finish writing the playlist file:",
     "プレイリストファイルの書き込みを完了できませんでした："},
    {"Could not open the playlist file:",
     "プレイリストファイルを開けませんでした："},
    {"Could not read the playlist file:",
     "プレイリストファイルを読み込めませんでした："},
    {"The playlist clip ID range is exhausted.",
     "プレイリストのクリップ ID を使い切りました。"},
    {"There is no playlist bulk operation to undo.",
     "元に戻せるプレイリストの一括操作はありません。"},
    {"Stop playout and wait for media imports before undoing.",
     "元に戻す前に再生を停止し、素材の取り込み完了を待ってください。"},
    {"The deleted playlist number is already in use.",
     "削除したプレイリストの番号はすでに使用されています。"},
    {"The next playlist clip ID must be positive.",
     "次のクリップ ID は正の数である必要があります。"},
    {"Invalid playlist document ID.",
     "プレイリストファイルの ID が正しくありません。"},
    {"Invalid manual crossfade duration.",
     "手動クロスフェードの時間が正しくありません。"},
    {"Playlist numbers must be positive.",
     "プレイリスト番号は正の数である必要があります。"},
    {"Playlist clip ID 0 is invalid.",
     "クリップ ID 0 は無効です。"},
    {"Playback references must be released before importing a playlist.",
     "プレイリストを取り込む前に再生中の参照を解放する必要があります。"},
    {"Unsupported endMode.",
     "対応していない終了モードです。"},
    {"Unsupported repeatEndMode.",
     "対応していないリピート後の動作です。"},
    {"OUT must be after IN.",
     "OUT 点は IN 点より後にしてください。"},
    {"GOTO requires a target clip.",
     "GOTO には対象のクリップが必要です。"},
    {"Runtime value must be finite.",
     "値が正しくありません。"},
    {"Unsupported playback rate.",
     "対応していない再生速度です。"},
    {"Too many macros.",
     "マクロが多すぎます。"},
    {"Too many macro steps.",
     "マクロのステップが多すぎます。"},
    {"Invalid or duplicate step ID.",
     "ステップ ID が正しくないか重複しています。"},
    {"Unknown step type.",
     "不明なステップの種類です。"},
    {"Invalid document ID.",
     "ファイルの ID が正しくありません。"},
    {"Delay must be between 0 and 7 days.",
     "遅延は 0 日から 7 日の間にしてください。"},
    {"Invalid crossfade duration.",
     "クロスフェードの時間が正しくありません。"},
    {"Value must be finite.",
     "値が正しくありません。"},
    {"Unknown transport operation.",
     "不明な再生操作です。"},
    {"Target belongs to a different or unassigned document.",
     "対象が別のファイルに属しているか、割り当てられていません。"},
    {"GOTO target is missing or belongs to another document.",
     "GOTO 先がないか、別のファイルに属しています。"},
    {"Invalid or unsupported macro document format.",
     "マクロファイルの形式が正しくないか、対応していません。"},
    {"Secondary is leading. Taking its project and ON AIR state; the primary leads again when the secondary goes OFF AIR.",
     "セカンダリーが主導しています。そのプロジェクトと ON AIR の状態を引き継ぎます。セカンダリーが OFF AIR になるとプライマリーが再び主導します。"},
    {"The primary operator asked to lead again. Handing over now.",
     "プライマリーのオペレーターが主導の再開を求めました。今すぐ引き継ぎます。"},
    {"Primary is back and in step. It takes over when the secondary goes OFF AIR.",
     "プライマリーが復帰し、同期しました。セカンダリーが OFF AIR になると引き継ぎます。"},
    {"The primary leads again. The secondary follows.",
     "プライマリーが再び主導します。セカンダリーは追従します。"},
    {"The primary leads again.",
     "プライマリーが再び主導します。"},
    {"Redundancy could not start.",
     "二重化を開始できませんでした。"},
    {"No sync folder is set.",
     "同期フォルダーが設定されていません。"},
    {"it cannot be resolved",
     "パスを解決できません"},
    {"Set the sync passphrase.",
     "同期のパスフレーズを設定してください。"},
    {"Set the peer address.",
     "相手のアドレスを設定してください。"},
    {"Use a port between 1024 and 65530.",
     "1024 から 65530 までのポートを使用してください。"},
    {"Released: the secondary PC controls the switcher",
     "二重化：スイッチャーはセカンダリーPCが制御しています"},
    {"Connecting",
     "接続中"},
    {"Transport disconnected.",
     "通信が切断されました。"},
    {"Enter a valid IPv4 address.",
     "正しい IPv4 アドレスを入力してください。"},
    {"Enter the RS-232 adapter's COM port (for example COM3).",
     "RS-232 アダプターの COM ポートを入力してください（例：COM3）。"},
    {"Could not read RS-232 configuration.",
     "RS-232 の設定を読み込めませんでした。"},
    {"Could not configure RS-232 (8N1).",
     "RS-232 を設定できませんでした（8N1）。"},
    {"Command queue full.",
     "コマンドの待ち行列がいっぱいです。"},
    {"Command send failed.",
     "コマンドを送信できませんでした。"},
    {"Switcher is not ready or input is out of range.",
     "スイッチャーの準備ができていないか、入力が範囲外です。"},
    {"FTB is unavailable for this model or connection.",
     "この機種または接続では FTB を使用できません。"},
    {"TCP connection timed out.",
     "TCP 接続がタイムアウトしました。"},
    {"No authentication result after sending the password. Check the password and reconnect manually.",
     "パスワード送信後に認証結果がありません。パスワードを確認して手動で再接続してください。"},
    {"No authentication prompt received. Another controller may hold the LAN session.",
     "認証の要求を受信しませんでした。別のコントローラーが LAN のセッションを使用している可能性があります。"},
    {"Read retry send failed.",
     "再読み込みの要求を送信できませんでした。"},
    {"Transport response timed out.",
     "通信の応答がタイムアウトしました。"},
    {"Authentication response exceeded the limit.",
     "認証の応答が上限を超えました。"},
    {"Network password was rejected. Check the password and reconnect manually.",
     "ネットワークパスワードが拒否されました。パスワードを確認して手動で再接続してください。"},
    {"Device authentication lockout is active. Wait for it to clear, then reconnect manually.",
     "機器の認証ロックが有効です。解除されてから手動で再接続してください。"},
    {"Authentication send failed.",
     "認証の送信に失敗しました。"},
    {"Response frame exceeded the limit.",
     "応答フレームが上限を超えました。"},
    {"Invalid PGM source or INPUT assignment response.",
     "PGM ソースまたは INPUT 割り当ての応答が正しくありません。"},
    {"Invalid parameter response.",
     "パラメーターの応答が正しくありません。"},
    {"Invalid input response.",
     "入力の応答が正しくありません。"},
    {"Connected device does not match the selected model.",
     "接続した機器が選択した機種と一致しません。"},
    {"Invalid tally response.",
     "タリーの応答が正しくありません。"},
    {"Invalid tally value.",
     "タリーの値が正しくありません。"},
    {"USB MIDI control is unavailable for this model.",
     "この機種では USB MIDI による制御を使用できません。"},
    {"Could not create the MIDI completion event.",
     "MIDI の完了イベントを作成できませんでした。"},
    {"Selected switcher's MIDI input could not be opened.",
     "選択したスイッチャーの MIDI 入力を開けませんでした。"},
    {"Could not send the initial MIDI status query.",
     "最初の MIDI 状態の問い合わせを送信できませんでした。"},
    {"Roland V-8HD MIDI control is Windows-only.",
     "Roland V-8HD の MIDI 制御は Windows でのみ使用できます。"},
    {"FTB is unavailable over USB MIDI for this model.",
     "この機種では USB MIDI で FTB を使用できません。"},
    {"MIDI status is not ready.",
     "MIDI の状態の準備ができていません。"},
    {"Set the switcher to PGM/PST mode before enabling input linking.",
     "入力の連動を有効にする前に、スイッチャーを PGM/PST モードにしてください。"},
    {"Roland MIDI output is unavailable or its queue is full.",
     "Roland の MIDI 出力を使用できないか、待ち行列がいっぱいです。"},
    {"Roland MIDI output timed out. Reconnect the switcher to resume.",
     "Roland の MIDI 出力がタイムアウトしました。再開するにはスイッチャーを再接続してください。"},
    {"WinMM MIDI output is unavailable on this platform.",
     "この環境では WinMM の MIDI 出力を使用できません。"},
    {"Enter the VR-50HD MK II IPv4 address and TCP port (default 8023).",
     "VR-50HD MK II の IPv4 アドレスと TCP ポート（既定 8023）を入力してください。"},
    {"Could not send VR-50HD MK II LAN command.",
     "VR-50HD MK II に LAN コマンドを送信できませんでした。"},
    {"Could not send VR-50HD MK II Telnet response.",
     "VR-50HD MK II に Telnet の応答を送信できませんでした。"},
    {"The LAN device did not identify itself as VR-50HDMK2.",
     "LAN の機器が VR-50HDMK2 として応答しませんでした。"},
    {"Invalid VR-50HD MK II version response.",
     "VR-50HD MK II のバージョンの応答が正しくありません。"},
    {"Invalid VR-50HD MK II input status.",
     "VR-50HD MK II の入力状態が正しくありません。"},
    {"Switcher settings changed. Start a new report for the new configuration.",
     "スイッチャーの設定が変わりました。新しい設定でレポートを開始してください。"},
    {"Recording stopped.",
     "記録を停止しました。"},
    {"Application shutdown.",
     "アプリケーションの終了。"},
    {"The selected output format is unavailable.",
     "選択した出力形式は使用できません。"},
    {"Fill and Key must use the same video format.",
     "Fill と Key は同じ映像形式にしてください。"},
    {"NDI output could not be started.",
     "NDI 出力を開始できませんでした。"},
    {"Network video worker failed.",
     "ネットワーク映像の処理に失敗しました。"},
    {"NDI output worker failed.",
     "NDI 出力の処理に失敗しました。"},
    {"NDI output: GPU readback allocation failed.",
     "NDI 出力：GPU の読み出し用メモリを確保できませんでした。"},
    {"NDI output: GPU readback failed.",
     "NDI 出力：GPU からの読み出しに失敗しました。"},
    {"Return monitor output worker failed.",
     "リターンモニター出力の処理に失敗しました。"},
    {"Media Foundation initialization failed.",
     "Media Foundation の初期化に失敗しました。"},
    {"Shared memory is unavailable or another Orvane owns the camera.",
     "共有メモリを使用できないか、別の Orvane がカメラを使用しています。"},
    {"Program geometry changed; restart Orvane.",
     "番組出力の配置が変わりました。Orvane を再起動してください。"},
    {"Return monitor: D3D11 device creation failed.",
     "リターンモニター：D3D11 デバイスを作成できませんでした。"},
    {"Return monitor: camera texture creation failed.",
     "リターンモニター：カメラのテクスチャを作成できませんでした。"},
    {"Could not save the downloaded package.",
     "ダウンロードしたパッケージを保存できませんでした。"},
    {"The package does not match the catalog.",
     "パッケージがカタログと一致しません。"},
    {"An add-on operation needs recovery.",
     "アドオンの操作に復旧が必要です。"},
    {"Incompatible add-on interface.",
     "互換性のないアドオンのインターフェースです。"},
    {"Update this add-on to enable runtime diagnostics.",
     "実行時の診断を有効にするには、このアドオンを更新してください。"},
    {"Could not save the Controller skin setting.",
     "スキンの設定を保存できませんでした。"},
    {"HID capabilities unavailable",
     "HID の機能情報を取得できません"},
};

// The compiled form of a row with markers. Capture group n of the expression belongs to
// markerDigits[n - 1]; fillTemplate() relies on this pairing to put each value in its place.
struct RuntimeMessageRule
{
    QRegularExpression expression;
    QString japaneseTemplate;
    QList<QChar> markerDigits; // in the order the markers appear in the English template
};

// The whole table in the form used for lookup. It is filled by buildRuntimeMessageRules() and only
// read afterwards.
struct RuntimeMessageRules
{
    // Keyed by the full English phrase. If the table held the same phrase twice, the later row
    // would replace the earlier one, the opposite of the patterns, where the first match wins.
    QHash<QString, QString> exactPhrases;
    // Kept in table order, which decides between patterns that match the same line.
    QList<RuntimeMessageRule> patternRules;
};

// Sorts each row by looking for markers in its English text: none makes it an exact phrase, one or
// more makes it a pattern. The pattern is assembled from the escaped literal pieces with a capture
// group in place of each marker. "EDIT %1 failed." becomes an anchored expression with "EDIT " and
// " failed." around one group, and its digit list holds just "1".
RuntimeMessageRules buildRuntimeMessageRules()
{
    // Takes exactly one digit, so "%10" would be read as marker 1 followed by a literal 0. A
    // percent sign without a digit after it is ordinary text and does not turn a phrase into a
    // pattern.
    static const QRegularExpression markerExpression(QStringLiteral("%(\\d)"));
    RuntimeMessageRules rules;
    for (const RuntimeMessagePair& pair : runtimeMessagePairs) {
        // A null pointer counts as empty text. An empty English phrase would do no harm in the
        // hash, since translateRuntimeLine() returns before the lookup when a line is empty.
        const QString english = QString::fromUtf8(pair.english ? pair.english : "");
        const QString japanese = QString::fromUtf8(pair.japanese ? pair.japanese : "");
        QString pattern = QStringLiteral("^");
        QList<QChar> digits;
        // Start of the literal text not yet copied into the pattern. In "EDIT %1 failed." the
        // marker covers positions 5 and 6, so the first piece is positions 0 to 4 and this then
        // moves to 7.
        qsizetype literalStart = 0;
        QRegularExpressionMatchIterator markers = markerExpression.globalMatch(english);
        while (markers.hasNext()) {
            const QRegularExpressionMatch marker = markers.next();
            // Escaping is needed because the messages hold full stops, brackets and other
            // characters with a meaning in regular expressions. Unescaped, the brackets in "Sync
            // peer lost (%1)." would form a group of their own and shift the group numbers away
            // from the digit list.
            pattern += QRegularExpression::escape(english.mid(literalStart, marker.capturedStart() - literalStart));
            // Lazy, so an earlier value ends at the first place where the following literal text
            // fits and the remainder falls to the later ones. "Unknown setting a.b.c." gives "a"
            // for the first marker and "b.c" for the second. Since "*" also accepts nothing, an
            // empty value still matches.
            pattern += QStringLiteral("(.*?)");
            digits.append(marker.captured(1).at(0));
            literalStart = marker.capturedEnd();
        }
        // The pattern begun above is dropped here; a fixed phrase needs only the hash lookup,
        // which is cheaper than trying expressions one by one.
        if (digits.isEmpty()) {
            rules.exactPhrases.insert(english, japanese);
            continue;
        }
        // Adds the text after the last marker and the end anchor. Without the anchor a lazy group
        // at the end of a message, as in "Media transfer failed: %1", would be satisfied with
        // nothing and the value would be lost.
        pattern += QRegularExpression::escape(english.mid(literalStart)) + QStringLiteral("$");
        RuntimeMessageRule rule{QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption),
                                japanese, digits};
        // Compiles the expression now, during the one-time build, instead of leaving that to its
        // first use in a match.
        rule.expression.optimize();
        rules.patternRules.append(std::move(rule));
    }
    return rules;
}

// Builds the rules on the first call and returns the same object from then on. The language makes
// the initialisation of a local static happen once even if several threads arrive together.
// Nothing is built while the UI is not Japanese, because translateRuntimeMessage() returns before
// it gets this far.
const RuntimeMessageRules& runtimeMessageRules()
{
    static const RuntimeMessageRules rules = buildRuntimeMessageRules();
    return rules;
}

// Fills "%<digit>" of the template in one pass, so a translated capture that itself holds a
// place marker is never expanded again.
QString fillTemplate(const QString& japaneseTemplate, const QList<QChar>& digits, const QStringList& values)
{
    // values[n] belongs to digits[n]. The result is written separately and inserted values are not
    // scanned, so a file name containing "%1" comes out as it is.
    QString result;
    result.reserve(japaneseTemplate.size());
    const qsizetype size = japaneseTemplate.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = japaneseTemplate.at(i);
        // The bound check keeps a percent sign at the very end of the template from reading past
        // it; such a sign is copied like any other character.
        if (c == QLatin1Char('%') && i + 1 < size) {
            // Finds the value by digit, which lets the Japanese change the order. For "Invalid
            // macro step 3 in Intro." the values are "3" and "Intro"; the template begins with
            // "%2", digit 2 sits at slot 1, and so "Intro" is written first.
            const qsizetype slot = digits.indexOf(japaneseTemplate.at(i + 1));
            // An unknown digit gives slot -1. The percent sign then falls through to the plain
            // copy below, and its digit follows in the next round.
            if (slot >= 0 && slot < values.size()) {
                result += values.at(slot);
                // Steps over the digit; the loop's own increment then passes on to the character
                // after the marker.
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

// Depths 0, 1 and 2 are translated, and deeper text is returned as it is. "one: two: MEDIA
// OFFLINE" reaches the phrase at depth 2 and is translated. With a third prefix in front the
// phrase would be at depth 3, come back unchanged, and leave the whole line in English. The limit
// also bounds the recursion on long chains of colons.
constexpr int maximumTranslationDepth = 2;
// The longest text before ": " that still counts as a prefix, in QString characters.
constexpr qsizetype maximumPrefixLength = 39;

// Translates one line, or returns it exactly as passed, with its outer blanks, when nothing
// applies. The order of the three steps matters, because many listed messages contain ": "
// themselves. If the prefix split came first, "NDI output: GPU readback failed." would be cut in
// two, and its second half is not a phrase of its own.
QString translateRuntimeLine(const QString& line, int depth)
{
    // Matching ignores blanks around the line, including a carriage return left by the split at
    // line feeds. A translated line therefore loses them, while an unrecognised one keeps them.
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || depth > maximumTranslationDepth)
        return line;

    const RuntimeMessageRules& rules = runtimeMessageRules();
    const auto exact = rules.exactPhrases.constFind(trimmed);
    if (exact != rules.exactPhrases.cend())
        return exact.value();

    // The first match ends the search, so a broad pattern must stand after the narrower ones it
    // overlaps. "The sync folder D:/x cannot be created: D:/x is not a folder" also fits "%1 is
    // not a folder", but the sync folder row comes earlier in the table and takes it. The reason
    // at its end is then translated as a captured value.
    for (const RuntimeMessageRule& rule : rules.patternRules) {
        const QRegularExpressionMatch match = rule.expression.match(trimmed);
        if (!match.hasMatch())
            continue;
        QStringList values;
        // Every group in a built pattern must take part for the match to succeed, even if it
        // captures nothing, so there is one value for each marker digit. Values are translated one
        // level deeper: in "Media transfer failed: No sync folder is set." the reason is itself a
        // listed phrase. Numbers, paths and names that match no rule pass through unchanged.
        for (int group = 1; group <= match.lastCapturedIndex(); ++group)
            values.append(translateRuntimeLine(match.captured(group), depth + 1));
        return fillTemplate(rule.japaneseTemplate, rule.markerDigits, values);
    }

    // Only the first ": " is considered here; later ones are reached when the rest is translated
    // in turn. Paths such as "D:/x" are not split, as no blank follows their colon.
    const qsizetype separator = trimmed.indexOf(QLatin1String(": "));
    // A line that begins with ": " has no prefix and is left alone, and a colon after more than 39
    // characters is taken as part of a sentence.
    if (separator >= 1 && separator <= maximumPrefixLength) {
        const QString rest = trimmed.mid(separator + 2);
        const QString translatedRest = translateRuntimeLine(rest, depth + 1);
        // Without a translated rest the colon is not changed either, so an unknown message does
        // not end up as English text with Japanese punctuation.
        if (translatedRest == rest)
            return line;
        // The prefix stays in its original wording, and the full-width colon (U+FF1A) takes the
        // place of both the colon and the blank. "Clip 4: MEDIA OFFLINE" becomes "Clip 4：素材オフライン".
        return trimmed.left(separator) + QChar(0xFF1A) + translatedRest;
    }
    return line;
}

} // namespace

// The translation catalog itself tells the language through this text ID. With no translation for
// the ID, qtTrId() returns the ID, which is not "ja", so the answer is false. It is asked afresh
// on each call and thus follows a change of the installed translators. The comparison is exact: a
// catalog text such as "ja-JP" would not count.
bool isJapaneseUi()
{
    return qtTrId("runtime.language") == QLatin1String("ja");
}

// Line by line, because a message may carry details below its first line. In "Could not open the
// playlist file:" followed by a path on the next line, the first line is a listed phrase and the
// path stays as it is. As one text the two would match nothing.
QString translateRuntimeMessage(const QString& text)
{
    if (text.isEmpty() || !isJapaneseUi())
        return text;
    // Empty lines are kept by the split and returned unchanged, so the result has as many lines as
    // the input.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each line starts at depth 0 and has the full nesting allowance, independent of the lines
    // before it.
    for (QString& line : lines)
        line = translateRuntimeLine(line, 0);
    return lines.join(QLatin1Char('\n'));
}
