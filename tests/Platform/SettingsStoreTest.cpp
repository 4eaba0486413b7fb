/*
 * Checks that typed settings written by one store are read back by another on the same file, and
 * that a notification reaches observers of its own name while their context object lives. The
 * counters are read right after the calls with no event loop run in between, so signals and posts
 * must arrive synchronously.
 */
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/SettingsStore.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

using namespace vantrel;

TEST(SettingsStore, TypedValuesSurviveAReopen) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    {
        SettingsStore store(file);
        int changes = 0;
        QObject::connect(&store, &SettingsStore::changed, [&](const QString&) { ++changes; });
        store.setValue("fps", 60);
        store.setValue("fps", 60);  // unchanged: no signal
        store.setValue("mic", true);
        store.setValue("themePreset", "macos-dark");
        store.setValue("vantrel-style-presets", QByteArray("[{\"id\":\"a\"}]"));
        // Five calls, four signals: the repeated 60 is not counted.
        EXPECT_EQ(changes, 4);
    }
    SettingsStore again(file);
    EXPECT_EQ(again.number("fps"), 60.0);
    EXPECT_EQ(again.boolean("mic"), true);
    EXPECT_EQ(again.string("themePreset"), QString("macos-dark"));
    EXPECT_EQ(again.data("vantrel-style-presets"), QByteArray("[{\"id\":\"a\"}]"));
    EXPECT_FALSE(again.number("missing"));
    again.remove("fps");
    EXPECT_FALSE(again.contains("fps"));
}

TEST(NotificationCenter, DeliversByNameUntilTheContextDies) {
    int theme = 0;
    auto* context = new QObject;
    NotificationCenter::shared().observe(Notifications::themeChanged, context, [&] { ++theme; });
    NotificationCenter::shared().post(Notifications::themeChanged);
    NotificationCenter::shared().post(Notifications::statusItemChanged);
    EXPECT_EQ(theme, 1);
    // The context bounds the observation: after this the lambda must not run, so theme stays 1.
    delete context;
    NotificationCenter::shared().post(Notifications::themeChanged);
    EXPECT_EQ(theme, 1);
}
