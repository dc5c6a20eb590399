/*
 * Keeps the state of a barangay fetch for a screen and signals its changes. load marks the start,
 * awaits the service and stores either the list or a failure text, unless the loader was disposed
 * meanwhile.
 */
#include "core/services/barangay_list_loader.h"

#include "core/network/api_exception.h"

#include <QPointer>

namespace tovran {

BarangayListLoader::BarangayListLoader(QObject *parent)
    : QObject(parent), service_(new PublicBarangayApiService(this)) {}

BarangayListLoader::~BarangayListLoader() { dispose(); }

void BarangayListLoader::dispose() {
    if (disposed_) return;
    disposed_ = true;
    service_->dispose();
}

QCoro::Task<bool> BarangayListLoader::load() {
    loading_ = true;
    error_.reset();
    emit changed();

    // The loader may be destroyed during the await, so members are reached only through this
    // pointer afterwards.
    QPointer<BarangayListLoader> self(this);
    std::optional<QList<CitizenBarangayOption>> loaded;
    QString failure;
    try {
        auto fetch = service_->fetchBarangays();
        loaded = co_await std::move(fetch);
    } catch (...) {
        failure = failureDescription(std::current_exception());
    }
    if (!self || self->disposed_) co_return false;
    // A failed reload leaves the earlier list in place beside the error.
    if (loaded) self->barangays_ = *loaded;
    else self->error_ = failure;
    self->loading_ = false;
    emit self->changed();
    co_return loaded.has_value();
}

} // namespace tovran
