#pragma once

#include "features/operations_center/models/operations_center_configuration_catalog.h"
#include "features/operations_center/models/operations_center_layout_item.h"
#include "features/operations_center/models/operations_center_widget_config.h"
#include "shared/widgets/card_dialog.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QScrollArea;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tovran {

class BusySpinner;

// Fetches the configuration catalog afresh; the page hands in its service.
using OperationsCenterCatalogFetch = std::function<QCoro::Task<OperationsCenterConfigurationCatalog>()>;

// What the two tile configuration dialogs share: the title "Configure
// <type>", a body that is a spinner, a failure with "Retry" or the pickers,
// and "Cancel" and "Apply" (the default button). The catalog is loaded when
// the dialog opens and on "Retry"; an answer after closing is ignored.
class OperationsCenterConfigurationDialog : public CardDialog {
    Q_OBJECT
public:
    const OperationsCenterLayoutItem &item() const { return item_; }
    // Set when "Apply" closed the dialog.
    const std::optional<OperationsCenterWidgetConfig> &result() const { return result_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const std::optional<QString> &notice() const { return notice_; }
    QPushButton *applyButton() const { return apply_; }
    QPushButton *retryButton() const { return retry_; }

    void done(int result) override;

    // The opened dialog's result: none when it was cancelled or closed.
    static QCoro::Task<std::optional<OperationsCenterWidgetConfig>> ask(OperationsCenterConfigurationDialog *dialog);

protected:
    OperationsCenterConfigurationDialog(const OperationsCenterLayoutItem &item, OperationsCenterCatalogFetch fetch,
                                        const QString &key, int contentWidth, QWidget *parent);

    // Keeps a loaded catalog; returns the error that makes it unusable, if any.
    virtual std::optional<QString> takeCatalog(const OperationsCenterConfigurationCatalog &catalog) = 0;
    virtual void dropCatalog() = 0;
    // Builds the pickers into `body` from the kept catalog.
    virtual void buildContent(QVBoxLayout *body) = 0;
    virtual bool canApply() const = 0;
    virtual std::optional<OperationsCenterWidgetConfig> buildResult() const = 0;

    void setNotice(std::optional<QString> notice) { notice_ = std::move(notice); }
    // Shows the current state again.
    void render();
    void fitToForm();
    void refreshApply();
    QComboBox *picker(const QString &key, const QString &label, const QString &helper, QVBoxLayout *body);
    QWidget *noticeBox(const QString &text, bool bordered);

    QCoro::Task<void> loadCatalog();

private:
    void applyAndClose();

    OperationsCenterLayoutItem item_;
    OperationsCenterCatalogFetch fetch_;
    bool loading_ = true;
    bool closed_ = false;
    int loads_ = 0;
    std::optional<QString> error_;
    std::optional<QString> notice_;
    std::optional<OperationsCenterWidgetConfig> result_;
    QVBoxLayout *body_;
    QScrollArea *scroll_ = nullptr;
    QWidget *content_ = nullptr;
    QPushButton *apply_;
    QPushButton *retry_ = nullptr;
};

} // namespace tovran
