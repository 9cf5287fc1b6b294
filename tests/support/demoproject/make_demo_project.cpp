// Usage: orvane_make_demo_project <project file> <media file>...
// Writes a project with one playlist holding the given media files in order.
#include "playlist/playlistfiles.h"
#include "playlist/playlisttypes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

PlaylistMediaType mediaTypeFor(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg"))
        return PlaylistMediaType::StillImage;
    if (suffix == QLatin1String("wav") || suffix == QLatin1String("mp3"))
        return PlaylistMediaType::Audio;
    return PlaylistMediaType::Video;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fputs("usage: orvane_make_demo_project <project file> <media file>...\n", stderr);
        return 2;
    }

    PlaylistDocument document;
    document.playlists.append(PlaylistInfo{1, QStringLiteral("Demo"), false, false, 0});
    document.activePlaylistNumber = 1;
    qint32 row = 0;
    for (const QString& media : arguments.mid(1)) {
        PlaylistItem item;
        item.id = document.nextItemId++;
        item.row = ++row;
        item.playlistNumber = 1;
        item.filePath = QFileInfo(media).absoluteFilePath();
        item.displayName = QFileInfo(media).completeBaseName();
        item.mediaType = mediaTypeFor(media);
        item.settings.endMode = row == arguments.size() - 1 ? PlaylistEndMode::Stop : PlaylistEndMode::Next;
        document.items.append(item);
    }

    QString error;
    if (!writePlaylistFile(arguments.first(), document, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
