#!/bin/sh
# Writes the golden pictures of the playlist delegate tests anew from the current build.
# Usage: tests/desktop/playlistview/update_goldens.sh [build folder, default: build]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
cmake --build "$build" --target tst_playlistitemdelegate
PLAYLIST_UPDATE_GOLDENS=1 PLAYLIST_GOLDEN_DIR="$here/goldens" PLAYLIST_ARTIFACT_DIR="$build/tests/artifacts" \
  QT_QPA_PLATFORM=offscreen "$build/tests/tst_playlistitemdelegate" gallery
echo "Goldens written to $here/goldens; look at them before committing."
