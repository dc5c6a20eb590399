#pragma once

#include <QUrl>

#include <memory>

namespace tovran {

// Hands an address to the system (the browser, or the site's own app),
// behind a layer so tests open nothing and can make it fail.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // False when the system could not open it.
    virtual bool openExternal(const QUrl &url) = 0;

    // The opener the program uses; tests install a fake.
    static std::shared_ptr<UrlOpener> shared();
    static void setShared(std::shared_ptr<UrlOpener> opener);
};

class QtUrlOpener : public UrlOpener {
public:
    bool openExternal(const QUrl &url) override;
};

} // namespace tovran
