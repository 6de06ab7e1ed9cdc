#include "platform/power/KeepAwake.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Without a desktop or a login manager to ask, nothing is held and nothing fails.
TEST(KeepAwake, NoInhibitServiceIsNotAnError)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus", 1);
    zb::CKeepAwake awake("test");
    EXPECT_FALSE(awake.IsHeld());
}
