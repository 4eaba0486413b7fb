#include "Design/RecordingDate.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>

#include <chrono>

namespace vantrel {

QString recordingDateText(const Session& session, const QLocale& locale) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(session.date.time_since_epoch()).count();
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    // The locale's long date with the weekday dropped and the month abbreviated.
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(QRegularExpression(QStringLiteral("dddd[,.]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // The short time, without seconds where the locale's short form has them.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    return locale.toString(when.date(), format.trimmed()) + ' ' + locale.toString(when.time(), time.trimmed());
}

}  // namespace vantrel
