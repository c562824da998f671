/*
 * Draws a row of sunken panels. PanelFrame derives each panel's bevel rectangle from the widths
 * and gaps of the panels before it, and paintEvent draws every bevel and then either the panel's
 * text or the OnDrawPanel callback inside it. Any change of panels, text or colour calls update()
 * to schedule a repaint.
 */
#include "app/status_bar.h"

#include <qdrawutil.h>
#include <QPainter>

namespace {
constexpr int kTopBorder = 2;
constexpr int kPanelGap = 2;
constexpr int kTextMargin = 3;
}  // namespace

StatusBar::StatusBar(QWidget* parent)
    : QWidget(parent), textColor_(palette().windowText().color()) {}

void StatusBar::SetPanels(std::vector<Panel> panels) {
  panels_ = std::move(panels);
  update();
}

QString StatusBar::PanelText(int panel) const {
  return panel >= 0 && panel < PanelCount() ? panels_[static_cast<std::size_t>(panel)].text
                                            : QString();
}

void StatusBar::SetPanelText(int panel, const QString& text) {
  if (panel < 0 || panel >= PanelCount()) return;
  panels_[static_cast<std::size_t>(panel)].text = text;
  update();
}

void StatusBar::SetTextColor(const QColor& color) {
  textColor_ = color;
  update();
}

QRect StatusBar::PanelFrame(int panel) const {
  int left = 0;
  // For example, with widths 100, 50 and 0 on a bar 300 pixels wide, panel 2 starts at 100+2+50+2
  // = 154.
  for (int i = 0; i < panel; ++i) left += panels_[static_cast<std::size_t>(i)].width + kPanelGap;
  // There is no bounds check here, so callers must pass a valid index; PanelRect checks it and
  // paintEvent loops only over existing panels.
  const int declared = panels_[static_cast<std::size_t>(panel)].width;
  // A width of 0 or less takes the rest of the bar: 300-154 = 146 in the example above. If the
  // earlier panels already fill the bar, std::max below clamps the width to 0.
  const int panelWidth = declared > 0 ? declared : width() - left;
  return QRect(left, kTopBorder, std::max(panelWidth, 0), std::max(height() - kTopBorder, 0));
}

QRect StatusBar::PanelRect(int panel) const {
  if (panel < 0 || panel >= PanelCount()) return QRect();
  // Moves one pixel in on each side, inside the 1-pixel shade that qDrawShadePanel draws.
  return PanelFrame(panel).adjusted(1, 1, -1, -1);
}

void StatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.setFont(font());
  for (int i = 0; i < PanelCount(); ++i) {
    const auto& panel = panels_[static_cast<std::size_t>(i)];
    qDrawShadePanel(&painter, PanelFrame(i), palette(), true, 1);
    const QRect inside = PanelRect(i);
    if (panel.ownerDrawn) {
      // An owner-drawn panel with no callback set shows only its bevel.
      if (OnDrawPanel) {
        // Saving and restoring keeps any pen, brush or font set by the callback from carrying over
        // into the next panel.
        painter.save();
        OnDrawPanel(*this, painter, i, inside);
        painter.restore();
      }
      continue;
    }
    painter.setPen(textColor_);
    painter.drawText(inside.adjusted(kTextMargin, 0, -kTextMargin, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, panel.text);
  }
}
