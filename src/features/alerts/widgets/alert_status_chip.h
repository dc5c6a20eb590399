#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace tovran {

// A fully rounded pill with an optional icon, as wide as its content: the
// severity, status and category marks of the alert screens. Lists paint the
// same pill through paint() without a widget per row.
class AlertStatusChip : public QWidget {
    Q_OBJECT
public:
    AlertStatusChip(QString label, QColor foreground, QColor background, QString icon = QString(),
                    QWidget *parent = nullptr);
    void set(QString label, QColor foreground, QColor background, QString icon = QString());
    const QString &label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static int width(const QString &label, const QString &icon);
    static constexpr int chipHeight = 24;
    // Paints the pill with its top-left corner at `topLeft`; gives its width.
    static int paint(QPainter &painter, QPointF topLeft, const QString &label, const QColor &foreground,
                     const QColor &background, const QString &icon = QString());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    QColor foreground_;
    QColor background_;
    QString icon_;
};

} // namespace tovran
