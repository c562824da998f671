#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QPainter;

// A status bar of sunken panels side by side. A panel shows its text, or is owner-drawn: the
// bar then hands the painter and the panel's inner rectangle to OnDrawPanel at every repaint.
class StatusBar : public QWidget {
  Q_OBJECT

 public:
  struct Panel {
    int width = 0;  // 0 or less: the rest of the bar's width (last panel)
    QString text;
    bool ownerDrawn = false;
  };
  using DrawPanel = std::function<void(StatusBar&, QPainter&, int panel, const QRect& rect)>;

  explicit StatusBar(QWidget* parent);

  void SetPanels(std::vector<Panel> panels);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString& text);
  // The inside of a panel's bevel, where its text or owner drawing goes.
  QRect PanelRect(int panel) const;
  void SetTextColor(const QColor& color);

  DrawPanel OnDrawPanel;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect PanelFrame(int panel) const;

  std::vector<Panel> panels_;
  QColor textColor_;
};
