#pragma once

#include <QWidget>

class QLabel;

namespace tovran {

// One line of the version table: the label takes the free width at the
// left, the value stands in bold at the right.
class VersionRow : public QWidget {
    Q_OBJECT
public:
    VersionRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString &value);

private:
    QLabel *label_;
    QLabel *value_;
};

} // namespace tovran
