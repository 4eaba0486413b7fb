#pragma once
// How a recording's date reads in lists and menus: an abbreviated date and a
// short time in the user's locale ("Mar 4, 2025 3:07 PM").
#include "Model/Session.h"

#include <QtCore/QLocale>
#include <QtCore/QString>

namespace vantrel {

QString recordingDateText(const Session& session, const QLocale& locale = QLocale());

}  // namespace vantrel
