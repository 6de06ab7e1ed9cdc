/*
 * Hands out one settings object, created on the first call.
 */
#include "app/model/WebLinkSettings.h"

CWebLinkSettings& CWebLinkSettings::Current()
{
    static CWebLinkSettings s_settings;
    return s_settings;
}
