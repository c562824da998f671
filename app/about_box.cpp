#include "app/about_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/start_up.h"

TAboutBox* AboutBox = nullptr;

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

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("Sobre"));
  // Dialog border: fixed size, a close box and no minimise or maximise button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(317, 217);
  setFont(WindowFont(QStringLiteral("MS Sans Serif"), 11));
  const QFont inner = WindowFont(QStringLiteral("Tahoma"), 11);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 8, 305, 169);
  // Lowered outer bevel around a raised inner one.
  Panel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel1->setFont(inner);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 44, 44);
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setPixmap(::ProgramIcon().pixmap(64, 64));

  ProductName = CreateLabel(Panel1, "ProductName", 66, 16);
  Version = CreateLabel(Panel1, "Version", 66, 32);
  Label2 = CreateLabel(Panel1, "Label2", 67, 51);
  Copyright =
      CreateWrappedLabel(Panel1, "Copyright", 8, 89, 193, 33,
                         QStringLiteral("Copyright © VIZOD-U. Todos os direitos reservados."));
  Comments = CreateWrappedLabel(
      Panel1, "Comments", 8, 128, 281, 25,
      QStringLiteral("Aplicativo gerador do arquivo digital para ECFs térmicos."));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(214, 183, 75, 25);
  OKButton->setFont(inner);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

  FormCreate();
}

void TAboutBox::FormCreate() {
  SetAutoSizedText(ProductName, QGuiApplication::applicationDisplayName());
  SetAutoSizedText(Version, QStringLiteral("Versão 1.0.0.0"));
  SetAutoSizedText(Label2, QStringLiteral("KVMFD.DLL (1.27.4.0)"));
}

void TAboutBox::OKButtonClick() {
  accept();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  // Esc leaves the box open; Enter presses the default button.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
  // Centred on the desktop the first time; later showings keep the place where it was left.
  if (!placed_) {
    placed_ = true;
    if (const QScreen* desktop = screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(desktop->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QDialog::showEvent(event);
}
