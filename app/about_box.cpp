#include "app/about_box.h"

#include <algorithm>

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/start_up.h"
#include "ui/window_texts.h"

namespace {

QLabel* CreateLabel(QWidget* parent, const char* name, int left, int top) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  return label;
}

QLabel* CreateWrappedLabel(QWidget* parent, const char* name, int left, int top, int width,
                           int height, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(left, top, width, height);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

void SetAutoSizedText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

// A wrapped label keeps its width and grows downwards when its text needs more lines than its
// height holds in the font it is shown in.
void FitHeightToText(QLabel* label) {
  label->resize(label->width(), std::max(label->height(), label->heightForWidth(label->width())));
}

// The space a label's text may take to the right before the panel's bevel.
constexpr int kPanelMargin = 8;

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QString::fromUtf8(vizod::kAboutCaption));
  // Dialog border: fixed size, a close box and no minimise or maximise button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(317, 217);
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 11));
  const QFont inner = WindowFont(QStringLiteral("Tahoma"), 11);

  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("Panel1"));
  panel_->setGeometry(8, 8, 305, 169);
  // Lowered outer bevel around a raised inner one.
  panel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
  panel_->setFont(inner);

  iconLabel_ = new QLabel(panel_);
  iconLabel_->setObjectName(QStringLiteral("ProgramIcon"));
  iconLabel_->setGeometry(8, 8, 44, 44);
  iconLabel_->setScaledContents(true);
  iconLabel_->setPixmap(ProgramIcon().pixmap(64, 64));

  productNameLabel_ = CreateLabel(panel_, "ProductName", 66, 16);
  versionLabel_ = CreateLabel(panel_, "Version", 66, 32);
  libraryLabel_ = CreateLabel(panel_, "Label2", 67, 51);
  copyrightLabel_ = CreateWrappedLabel(panel_, "Copyright", 8, 89, 193, 33,
                                       QString::fromUtf8(vizod::kAboutCopyright));
  commentsLabel_ = CreateWrappedLabel(panel_, "Comments", 8, 128, 281, 25,
                                      QString::fromUtf8(vizod::kAboutComments));
  // The library file in use, on the panel's last line; a long path loses its middle, and shows
  // whole as the label's tip.
  inUseLabel_ = CreateLabel(panel_, "LibraryInUse", 8, 154);
  inUseLabel_->resize(289, 13);

  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName(QStringLiteral("OKButton"));
  okButton_->setGeometry(214, 183, 75, 25);
  okButton_->setFont(inner);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  ShowTexts();
}

void AboutBox::ShowTexts() {
  // The application title is wider than the panel in the fonts we ship: it wraps within the
  // panel, and the two lines below it move down by what its second line takes.
  const int singleLine = productNameLabel_->fontMetrics().height();
  productNameLabel_->setWordWrap(true);
  productNameLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  productNameLabel_->setText(QGuiApplication::applicationDisplayName());
  const int width = panel_->width() - kPanelMargin - productNameLabel_->x();
  productNameLabel_->resize(width, productNameLabel_->heightForWidth(width));
  const int extraLines = std::max(0, productNameLabel_->height() - singleLine);
  versionLabel_->move(versionLabel_->x(), versionLabel_->y() + extraLines);
  libraryLabel_->move(libraryLabel_->x(), libraryLabel_->y() + extraLines);
  SetAutoSizedText(versionLabel_, QString::fromUtf8(vizod::kAboutVersion));
  SetAutoSizedText(libraryLabel_, QString::fromStdString(vizod::AboutLibraryText()));
  const QString inUse = QString::fromStdString(vizod::AboutLibraryInUseText());
  inUseLabel_->setText(
      inUseLabel_->fontMetrics().elidedText(inUse, Qt::ElideMiddle, inUseLabel_->width()));
  inUseLabel_->setToolTip(inUse);
  FitHeightToText(copyrightLabel_);
  FitHeightToText(commentsLabel_);
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
  // Esc closes the box as every dialog does; Enter presses the default button.
  QDialog::keyPressEvent(event);
}

void AboutBox::showEvent(QShowEvent* event) {
  // Centred on the desktop the first time; later showings keep the place where it was left.
  if (!placed_) {
    placed_ = true;
    CentreOnDesktop(*this);
  }
  QDialog::showEvent(event);
}
