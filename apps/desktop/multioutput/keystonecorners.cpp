#include "multioutput/keystonecorners.h"

bool isIdentityKeystone(const plovis::KeystoneCorners& corners)
{
    return corners == plovis::KeystoneCorners{};
}

plovis::KeystoneCorners parseKeystoneCorners(const QString&)
{
    return {};
}

QString formatKeystoneCorners(const plovis::KeystoneCorners&)
{
    return {};
}

KeystoneHomography keystoneHomography(const plovis::KeystoneCorners&)
{
    return kIdentityKeystoneHomography;
}

const char* keystoneFragmentShader()
{
    return "";
}
