#pragma once

#include <QString>

#include <memory>

namespace tovran {

// The system clipboard, behind a layer so tests can see what was copied and
// make a write fail.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Puts `text` on the clipboard as plain text; false when that failed.
    virtual bool writeText(const QString &text) = 0;

    // The clipboard the program uses; tests install a fake.
    static std::shared_ptr<Clipboard> shared();
    static void setShared(std::shared_ptr<Clipboard> clipboard);
};

class QtClipboard : public Clipboard {
public:
    bool writeText(const QString &text) override;
};

} // namespace tovran
