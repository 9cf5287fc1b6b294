#pragma once

#include <QString>

// The one test for still-image files: the suffix (after the last dot) is png, jpg or jpeg in any
// case. The file need not exist. Other picture formats are media like any other.
bool isImageFile(const QString& path);
