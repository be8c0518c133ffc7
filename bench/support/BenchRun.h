#pragma once

#include "frame/Installation.h"
#include "frame/Interaction.h"
#include "platform/db/Attachment.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace corvelane::bench {

// The user of a benchmark run: says Yes to every question and keeps quiet, errors aside.
class YesInteraction : public Interaction {
public:
    void message(MessageKind kind, const QString& text) override {
        if (kind == MessageKind::Error)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool ask(const QString&, MessageKind) override { return true; }
    std::optional<QString> chooseFile(const FileRequest&) override { return std::nullopt; }
    bool review(const QString&, const QStringList&, bool) override { return true; }
    std::optional<QStringList> askFields(const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    void memo(const QString&) override {}
    void clearMemo() override {}
    void progress(int) override {}
};

// The login of the embedded databases a benchmark makes.
inline fb::ConnectOptions login() {
    return {defaultDatabaseUser().toStdString(), defaultDatabasePassword().toStdString()};
}

// Wall-clock seconds of `work`.
inline double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process's peak resident memory so far, in kilobytes.
inline long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace corvelane::bench
