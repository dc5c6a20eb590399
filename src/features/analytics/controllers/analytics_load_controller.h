#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tovran {

// The load bookkeeping the heat and wind controllers share. Loads are
// numbered: only the newest writes its answer or error and ends the busy
// state; disposal bumps the number so nothing in flight writes afterwards.
// A load that keeps a shown document on screen is a refresh, not a load.
class AnalyticsLoadController : public QObject {
    Q_OBJECT
public:
    explicit AnalyticsLoadController(QObject *parent = nullptr) : QObject(parent) {}

    bool isLoading() const { return isLoading_; }
    bool isRefreshing() const { return isRefreshing_; }
    const std::optional<QString> &errorMessage() const { return errorMessage_; }
    bool isDisposed() const { return disposed_; }
    // Counts the documents taken, so a page rebuilds its view only for a new one.
    quint64 documentNumber() const { return documentNumber_; }

signals:
    void changed();

protected:
    // Starts a load and gives its number.
    quint64 beginLoad(bool holdsDocument, bool preserveExistingData);
    // Whether the load may still write: not disposed and not superseded.
    bool isCurrent(quint64 number) const { return !disposed_ && number == generation_; }
    // A load that ends without an error has taken a new document.
    void finishLoad(std::optional<QString> error);
    // Marks the controller disposed; returns false when it already was.
    bool markDisposed();

private:
    void notify();

    bool disposed_ = false;
    quint64 generation_ = 0;
    quint64 documentNumber_ = 0;
    bool isLoading_ = false;
    bool isRefreshing_ = false;
    std::optional<QString> errorMessage_;
};

} // namespace tovran
