#include "Home/CaptureProbe.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTimer>

namespace vantrel {

namespace {
// A probe that hangs is stopped after this long and counts as finding nothing.
constexpr int kProbeLimitMs = 8000;
}  // namespace

CaptureProbe::CaptureProbe(QObject* parent) : QObject(parent) {}

CaptureProbe::~CaptureProbe() {
    if (process_) {
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
    }
}

CaptureProbe& CaptureProbe::shared() {
    static auto* probe = new CaptureProbe(QCoreApplication::instance());
    return *probe;
}

QString CaptureProbe::programPath(const QProcessEnvironment& env) {
    const QString fromEnv = env.value(QStringLiteral("VANTREL_RECORDER"));
    if (!fromEnv.isEmpty()) return fromEnv;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantrel-recorder"));
}

bool CaptureProbe::waylandWithoutX(const QProcessEnvironment& env) {
    return !env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() && env.value(QStringLiteral("DISPLAY")).isEmpty();
}

std::optional<CaptureProbe::Result> CaptureProbe::parse(const QByteArray& output) {
    for (const QByteArray& line : output.split('\n')) {
        const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
        if (!doc.isObject()) continue;
        const QJsonObject o = doc.object();
        if (o.value(QStringLiteral("t")).toString() != QStringLiteral("probe")) continue;
        Result r;
        r.screen = o.value(QStringLiteral("screenPreflight")).toBool() && o.value(QStringLiteral("shareable")).toBool();
        r.clicks = o.value(QStringLiteral("accessibility")).toBool();
        r.microphone = o.value(QStringLiteral("mic")).toString() == QStringLiteral("authorized");
        r.error = o.value(QStringLiteral("shareableError")).toString();
        return r;
    }
    return std::nullopt;
}

void CaptureProbe::check() {
    if (process_) return;
    const QProcessEnvironment env = env_.value_or(QProcessEnvironment::systemEnvironment());
    if (waylandWithoutX(env)) {
        Result r;
        r.waylandOnly = true;
        finish(r);
        return;
    }
    auto* process = new QProcess(this);
    process_ = process;
    process->setProgram(programPath(env));
    process->setProcessEnvironment(env);
    process->setArguments({QStringLiteral("--probe")});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto* limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, [process] { process->kill(); });
    connect(process, &QProcess::finished, this, [this, process] {
        Result r;
        if (auto parsed = parse(process->readAllStandardOutput())) r = *parsed;
        else r.error = QStringLiteral("the capture program gave no answer");
        process->deleteLater();
        process_ = nullptr;
        finish(r);
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;  // the other errors end in finished()
        Result r;
        r.error = QStringLiteral("the capture program could not be started");
        process->deleteLater();
        process_ = nullptr;
        finish(r);
    });
    limit->start(kProbeLimitMs);
    process->start();
}

void CaptureProbe::finish(Result result) {
    ++completed_;
    const bool changed = result_ != result;
    result_ = std::move(result);
    if (changed) emit resultChanged();
    emit finished();
}

}  // namespace vantrel
