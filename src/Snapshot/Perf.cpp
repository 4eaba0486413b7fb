/*
 * Takes its measurements from outside the measured thing, by parsing the output of ps and by
 * reading a movie's packet count.
 */
#include "Snapshot/Perf.h"

#include "Platform/Base/NumberFormat.h"
#include "Platform/Media/MovieFacts.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

namespace vantrel::Perf {

std::optional<Usage> ps(long long pid) {
    if (pid < 1) return std::nullopt;
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QStringLiteral("/bin/ps"), {"-o", "%cpu=,rss=", "-p", QString::number(pid)});
    if (!p.waitForStarted(5000)) return std::nullopt;
    p.waitForFinished(10000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<double> numbers;
    // Pieces that aren't numbers are dropped, so an error text yields too few values and no
    // result. Output of "12.5 204800" becomes 12.5 percent and 200 MiB.
    for (const QString& piece : text.split(QRegularExpression("[ \n]"), Qt::SkipEmptyParts))
        if (auto v = parseDouble(piece.toStdString())) numbers.push_back(*v);
    if (numbers.size() < 2) return std::nullopt;
    return Usage{numbers[0], numbers[1] / 1024};
}

long long videoFrameCount(const std::filesystem::path& movie) {
    const auto facts = readMovieFacts(movie, true);
    // A negative count is treated like an unreadable file, so callers can divide by time without
    // checking.
    if (!facts || facts.value().videoPackets < 0) return 0;
    return facts.value().videoPackets;
}

}  // namespace vantrel::Perf
