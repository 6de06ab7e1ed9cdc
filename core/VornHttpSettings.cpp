#include "core/VornHttpSettings.h"

CVornHttpSettings& CVornHttpSettings::Current()
{
    static CVornHttpSettings settings;
    return settings;
}
