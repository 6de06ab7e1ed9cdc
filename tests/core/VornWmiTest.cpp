/*
 * Queries CVornWmi by class and property name and compares the answers with the fixture's system
 * files. Init must come before a query, and a query for an unknown class ends the connection, so
 * Init is needed again after it.
 */
#include "core/VornWmi.h"

#include "core/ErrorReporter.h"
#include "core/SystemFixture.h"
#include "platform/ScriptedUserServices.h"

#include <gtest/gtest.h>

TEST(VornWmi, AnswersTheClassesFromTheSystem)
{
    CSystemFixture system;
    CVornWmi wmi;
    ASSERT_TRUE(wmi.Init());
    // The old entry must be gone afterwards: a query replaces the list and does not append.
    std::deque<std::string> values{"old"};
    ASSERT_TRUE(wmi.GetWbemData2("Win32_OperatingSystem", "Caption", values));
    EXPECT_EQ(values, std::deque<std::string>{"Debian GNU/Linux 12 (bookworm)"});
    ASSERT_TRUE(wmi.GetWbemData2("Win32_Processor", "Name", values));
    EXPECT_EQ(values, (std::deque<std::string>{"CPU A", "CPU B"})); // one per package
    ASSERT_TRUE(wmi.GetWbemData2("Win32_ComputerSystem", "TotalPhysicalMemory", values));
    // The file gives kB and the answer is in bytes: 16303220 * 1024 = 16694497280.
    EXPECT_EQ(values, std::deque<std::string>{"16694497280"});
    // A property that the instance lacks still gives one (empty) value.
    ASSERT_TRUE(wmi.GetWbemData2("win32_operatingsystem", "NoSuchProperty", values));
    // The class name was given in lower case and is still found.
    EXPECT_EQ(values, std::deque<std::string>{""});
}

TEST(VornWmi, AnUnknownClassIsReportedAndReleasesTheConnection)
{
    CSystemFixture system;
    CScriptedUserServices svc;
    CErrorReporter reporter;
    CVornWmi wmi(&reporter);
    std::deque<std::string> values;
    EXPECT_FALSE(wmi.GetWbemData2("Win32_OperatingSystem", "Caption", values)); // before Init
    ASSERT_TRUE(wmi.Init());
    EXPECT_FALSE(wmi.GetWbemData2("Win32_Nothing", "Name", values));
    // The query before Init was reported first, so the unknown class is at index 1.
    ASSERT_EQ(reporter.m_arrReport.size(), 2u);
    EXPECT_NE(reporter.m_arrReport[1].find("err code:0x80041010\nInvalid class\nNote: err:CreateInstanceEnum(Win32_Nothing:Name)"),
              std::string::npos)
        << reporter.m_arrReport[1];
    EXPECT_EQ(svc.Messages().size(), 2u);
    EXPECT_FALSE(wmi.GetWbemData2("Win32_OperatingSystem", "Caption", values)); // needs a new Init
    ASSERT_TRUE(wmi.Init());
    EXPECT_TRUE(wmi.GetWbemData2("Win32_OperatingSystem", "Caption", values));
}
