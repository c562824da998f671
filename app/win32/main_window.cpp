#include "app/win32/main_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/win32/date_field.h"
#include "app/win32/native_text.h"
#include "app/win32/path_field.h"
#include "ui/window_layout.h"
#include "ui/window_texts.h"

namespace vizod::win32 {

namespace {

constexpr const char* kClassName = "TForm1";
constexpr int kProgressPanelWidth = 150;
constexpr UINT_PTR kBusyTimer = 1;
// A task of a run's thread, to run on the window's thread: sent and waited for, or posted.
constexpr UINT kCallMessage = WM_APP + 1;
constexpr UINT kPostMessage = WM_APP + 2;
// Room for a path the dialog returns; the run refuses what its own buffer cannot hold.
constexpr std::size_t kChosenFileSize = 4096;
constexpr COLORREF kMaroon = RGB(0x80, 0, 0);

// Control and menu identifiers. IDOK and IDCANCEL (1, 2) are what the dialog keys send for Enter
// and Esc: Enter runs Gera, Esc presses Cancelar while a run works.
enum Id : int {
  kWorkingGroup = 100,  // grpTermica
  kSourceGroup,         // GroupBox2
  kManualRadio,         // rbSelecionaBin
  kAutomaticRadio,      // rbAutomatico
  kPeriodGroup,         // GroupBox3
  kStartDateLabel,      // Label5
  kStartDatePicker,     // dtpDataIniMFD
  kEndDateLabel,        // Label6
  kEndDatePicker,       // dtpDataFinMFD
  kDumpFilesGroup,      // GroupBox1
  kMfPathLabel,         // Label7
  kMfPathEdit,          // txtCaminhoBinMF
  kChooseMfButton,      // BitBtn2
  kMfdPathLabel,        // Label8
  kMfdPathEdit,         // txtCaminhoBinMFD
  kChooseMfdButton,     // BitBtn3
  kDiscountCheck,       // DescontoHabilitado
  kGenerateButton,      // BitBtn4
  kUpperStatusBar,      // StatusBar1
  kLowerStatusBar,      // StatusBar2
  kProgressBar,         // ProgressBar1
  kCancelButton,        // btnCancelar
  kSaoPauloItem = 200,  // NotaFiscalPaulista1
  kAboutItem,           // Sobre1
  kExitItem,            // Sair1
  kHelpItem,            // Ajuda1
};

// How each control of the window's table is made here. The table gives the places, the keyboard
// order, the captions and the enable rules.
struct NativeControl {
  const char* name;
  int id;
  const char* className;
  DWORD style;
  Font font = Font::kTahoma13;
  DWORD exStyle = 0;
};

constexpr DWORD kVisible = WS_VISIBLE;
constexpr DWORD kTabStop = WS_VISIBLE | WS_TABSTOP | WS_GROUP;
constexpr DWORD kGroup = kVisible | BS_GROUPBOX | WS_CLIPSIBLINGS;
// A label's access key takes the keyboard to the field after it.
constexpr DWORD kLabel = kVisible;
// The status bars are placed as the table says, not docked by themselves.
constexpr DWORD kStatusBar = kVisible | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;

constexpr NativeControl kNativeControls[] = {
    {"grpTermica", kWorkingGroup, "BUTTON", kGroup},
    {"GroupBox2", kSourceGroup, "BUTTON", kGroup},
    {"rbSelecionaBin", kManualRadio, "BUTTON", kTabStop | BS_AUTORADIOBUTTON},
    {"rbAutomatico", kAutomaticRadio, "BUTTON", kVisible | BS_AUTORADIOBUTTON},
    {"GroupBox3", kPeriodGroup, "BUTTON", kGroup},
    {"Label5", kStartDateLabel, "STATIC", kLabel},
    {"dtpDataIniMFD", kStartDatePicker, DATETIMEPICK_CLASSA, kTabStop | DTS_SHORTDATEFORMAT,
     Font::kTahoma11},
    {"Label6", kEndDateLabel, "STATIC", kLabel},
    {"dtpDataFinMFD", kEndDatePicker, DATETIMEPICK_CLASSA, kTabStop | DTS_SHORTDATEFORMAT,
     Font::kTahoma11},
    {"GroupBox1", kDumpFilesGroup, "BUTTON", kGroup},
    {"Label7", kMfPathLabel, "STATIC", kLabel},
    {"txtCaminhoBinMF", kMfPathEdit, "EDIT", kTabStop | ES_AUTOHSCROLL, Font::kSansSerif11,
     WS_EX_CLIENTEDGE},
    {"BitBtn2", kChooseMfButton, "BUTTON", kTabStop | BS_PUSHBUTTON},
    {"Label8", kMfdPathLabel, "STATIC", kLabel},
    {"txtCaminhoBinMFD", kMfdPathEdit, "EDIT", kTabStop | ES_AUTOHSCROLL, Font::kSansSerif11,
     WS_EX_CLIENTEDGE},
    {"BitBtn3", kChooseMfdButton, "BUTTON", kTabStop | BS_PUSHBUTTON},
    {"DescontoHabilitado", kDiscountCheck, "BUTTON", kTabStop | BS_AUTOCHECKBOX},
    {"BitBtn4", kGenerateButton, "BUTTON", kTabStop | BS_PUSHBUTTON, Font::kTahoma13Bold},
    {"btnCancelar", kCancelButton, "BUTTON", kTabStop | BS_PUSHBUTTON},
    {"StatusBar1", kUpperStatusBar, STATUSCLASSNAMEA, kStatusBar, Font::kTahoma11Bold},
    {"StatusBar2", kLowerStatusBar, STATUSCLASSNAMEA, kStatusBar, Font::kTahoma11},
};

const NativeControl* NativeControlNamed(std::string_view name) {
  for (const NativeControl& control : kNativeControls) {
    if (name == control.name) return &control;
  }
  return nullptr;
}

bool IsGroupBox(const NativeControl& control) {
  return std::string_view(control.className) == "BUTTON" &&
         (control.style & BS_TYPEMASK) == BS_GROUPBOX;
}

SYSTEMTIME ToSystemTime(const std::chrono::year_month_day& day) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(static_cast<int>(day.year()));
  time.wMonth = static_cast<WORD>(static_cast<unsigned>(day.month()));
  time.wDay = static_cast<WORD>(static_cast<unsigned>(day.day()));
  return time;
}

std::chrono::year_month_day ToYearMonthDay(const SYSTEMTIME& time) {
  return std::chrono::year_month_day{std::chrono::year{time.wYear}, std::chrono::month{time.wMonth},
                                     std::chrono::day{time.wDay}};
}

void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure, HICON icon, HICON smallIcon) {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExA(instance, kClassName, &windowClass)) return;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hIconSm = smallIcon;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassExA(&windowClass);
}

HICON LoadProgramIcon(HINSTANCE instance, int metricX, int metricY) {
  return static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                       GetSystemMetrics(metricX), GetSystemMetrics(metricY), 0));
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, std::string programFolder)
    : instance_(instance), programFolder_(programFolder) {
  MainWindowView& view = *this;
  logic_ = std::make_unique<MainWindowLogic>(std::move(programFolder), view);
  icon_ = LoadProgramIcon(instance, SM_CXICON, SM_CYICON);
  smallIcon_ = LoadProgramIcon(instance, SM_CXSMICON, SM_CYSMICON);
  RegisterClassOnce(instance, Procedure, icon_, smallIcon_);
  // Single fixed border: system menu and minimise button, no maximise button. No
  // WS_CLIPCHILDREN: the window's own background is what shows inside the group boxes.
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  const ControlPlace client = MainWindowClientArea();
  window_ = CreateWindowExA(0, kClassName, "", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, client.width,
                            client.height, nullptr, nullptr, instance, this);
  CreateMenuBar();
  CreateControls();
  AddFieldBehaviour();
  LayOutFor(WindowDpi(window_));
  // Made hidden with the window, shown modally again and again by "&Sobre".
  aboutBox_ = std::make_unique<AboutBox>(instance, window_, icon_);
  ShowCreationState();
}

MainWindow::~MainWindow() {
  // The run's thread may still call on the window: it ends before the window goes.
  logic_.reset();
  if (window_ && !destroyed_) DestroyWindow(window_);
  if (icon_) DestroyIcon(icon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

void MainWindow::CreateMenuBar() {
  menu_ = CreateMenu();
  HMENU program = CreatePopupMenu();
  AppendMenuA(program, MF_STRING, kSaoPauloItem, Ansi(kSaoPauloMenuCaption).c_str());
  AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(program),
              Ansi(kProgramMenuCaption).c_str());
  AppendMenuA(menu_, MF_STRING, kAboutItem, Ansi(kAboutMenuCaption).c_str());
  AppendMenuA(menu_, MF_STRING, kHelpItem, Ansi(kHelpMenuCaption).c_str());
  AppendMenuA(menu_, MF_STRING, kExitItem, Ansi(kExitMenuCaption).c_str());
  SetMenu(window_, menu_);
}

void MainWindow::CreateControls() {
  // Every control is the window's own child, so that its notifications reach the window; the
  // table's places within groups become places in the client area.
  for (const WindowControlRow& row : MainWindowControls()) {
    const NativeControl* native = NativeControlNamed(row.name);
    if (!native) continue;
    HWND control = CreateWindowExA(
        native->exStyle, native->className, row.caption ? Ansi(row.caption).c_str() : "",
        WS_CHILD | native->style, 0, 0, 0, 0, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(native->id)), instance_, nullptr);
    const ControlPlace place = PlaceInClientArea(row);
    controls_.push_back(Placed{control, RECT{place.left, place.top, place.width, place.height},
                               native->font, place.SizedToText()});
  }
  // Hidden: only painted into the upper status bar's first panel, at the panel's size.
  HWND progress = CreateWindowExA(
      0, PROGRESS_CLASSA, "", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, window_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgressBar)), instance_, nullptr);
  SendMessageA(progress, PBM_SETRANGE32, 0, 100);
  SendMessageA(progress, PBM_SETPOS, 0, 0);

  // The dialog keys follow the order of the window's children: the table's keyboard order.
  for (const WindowControlRow* row : MainWindowTabOrder()) {
    if (HWND control = ControlNamed(row->name))
      SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The group boxes below every other control, each group below what it holds, so that the
  // controls inside stay on top; each leaves out of its painting the controls above it.
  const auto controls = MainWindowControls();
  for (auto row = controls.rbegin(); row != controls.rend(); ++row) {
    const NativeControl* native = NativeControlNamed(row->name);
    if (native && IsGroupBox(*native))
      SetWindowPos(ControlNamed(row->name), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  CheckDlgButton(window_, kManualRadio, BST_CHECKED);
  CheckDlgButton(window_, kDiscountCheck, BST_CHECKED);
  // Owner-drawn panels: the progress bar in the upper bar's first one, and the maroon message.
  SendMessageA(Control(kUpperStatusBar), SB_SETTEXTA, 0 | SBT_OWNERDRAW, 0);
  SendMessageA(Control(kLowerStatusBar), SB_SETTEXTA, 0 | SBT_OWNERDRAW, 0);
  // Disabled until the first activation.
  ApplyEnabledStates();
}

// What the system's controls lack: dates typed whole, and paths that show their file's name.
void MainWindow::AddFieldBehaviour() {
  for (int id : {kStartDatePicker, kEndDatePicker}) TakeTypedDates(Control(id));
  HWND tips = CreatePathTips(window_, instance_);
  for (int id : {kMfPathEdit, kMfdPathEdit}) ShowPathShortened(Control(id), tips);
}

// At the monitor's DPI where the work area shows the whole window at it; else at the largest DPI
// at which it does, so that every control stays within reach.
void MainWindow::LayOutFor(UINT monitorDpi) {
  const ControlPlace area = MainWindowClientArea();
  UINT dpi = monitorDpi;
  for (int pass = 0; pass < 4; ++pass) {
    LayOutAt(dpi);
    // Measured from the table, not from the window, which the system keeps within the screen.
    RECT frame, client;
    GetWindowRect(window_, &frame);
    GetClientRect(window_, &client);
    const int frameWidth = (frame.right - frame.left) - client.right;
    const int frameHeight = (frame.bottom - frame.top) - client.bottom;
    const int width = Scale(area.width, dpi), height = Scale(area.height, dpi);
    const RECT work = WorkArea(window_);
    const int roomWidth = work.right - work.left - frameWidth;
    const int roomHeight = work.bottom - work.top - frameHeight;
    if (width <= roomWidth && height <= roomHeight) break;
    // The frame keeps its size whatever the controls' DPI: only the client area shrinks.
    const double scale =
        std::min(static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height);
    if (!(scale * dpi >= kDesignDpi / 2)) break;
    dpi = std::min(dpi - 1, static_cast<UINT>(dpi * scale));
  }
  KeepInWorkArea(window_);
}

void MainWindow::LayOutAt(UINT dpi) {
  dpi_ = dpi;
  fonts_.Make(dpi);
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(Font::kTahoma13)), FALSE);
  const ControlPlace client = MainWindowClientArea();
  SizeClientArea(window_, client.width, client.height, dpi);
  LayOut(controls_, fonts_, dpi);
  int upperParts[] = {Scale(kProgressPanelWidth, dpi), -1};
  SendMessageA(Control(kUpperStatusBar), SB_SETPARTS, 2, reinterpret_cast<LPARAM>(upperParts));
  int lowerParts[] = {-1};
  SendMessageA(Control(kLowerStatusBar), SB_SETPARTS, 1, reinterpret_cast<LPARAM>(lowerParts));
  // Setting the parts anew takes the panels' kind with them.
  SendMessageA(Control(kUpperStatusBar), SB_SETTEXTA, 0 | SBT_OWNERDRAW, 0);
  SendMessageA(Control(kLowerStatusBar), SB_SETTEXTA, 0 | SBT_OWNERDRAW, 0);
}

// Until the first activation the pickers hold the moment the window was made.
void MainWindow::ShowCreationState() {
  Guarded([this] {
    SYSTEMTIME now;
    GetLocalTime(&now);
    DateTime_SetSystemtime(Control(kStartDatePicker), GDT_VALID, &now);
    DateTime_SetSystemtime(Control(kEndDatePicker), GDT_VALID, &now);
    SetWindowTextA(window_, Ansi(std::string(kMainWindowCaption) + kMainWindowVersion).c_str());
  });
}

void MainWindow::Show(int showCommand) {
  CentreOnDesktop(window_);
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
}

bool MainWindow::TranslateDialogKeys(MSG& message) {
  return IsDialogMessageA(window_, &message) != FALSE;
}

HWND MainWindow::Control(int id) const {
  return GetDlgItem(window_, id);
}

HWND MainWindow::ControlNamed(const char* name) const {
  const NativeControl* native = NativeControlNamed(name);
  return native ? Control(native->id) : nullptr;
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<MainWindow*>(OwnerOfMessage(window, message, lParam));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  // Known before CreateWindowExA returns: the messages of the creation need it.
  self->window_ = window;
  return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_ACTIVATE: {
      const LRESULT result = DefWindowProcA(window_, message, wParam, lParam);
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return result;
    }
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_TIMER:
      if (wParam == kBusyTimer) StepBusyIndicator();
      return 0;
    case kCallMessage: {
      const auto& task = *reinterpret_cast<const std::function<void()>*>(lParam);
      Guarded([&] { task(); });
      return 0;
    }
    case kPostMessage: {
      std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
      Guarded([&] { (*task)(); });
      return 0;
    }
    case WM_DPICHANGED: {
      // Where Windows suggests, then sized for the new DPI and kept within the work area.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      LayOutFor(HIWORD(wParam));
      return 0;
    }
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      KillTimer(window_, kBusyTimer);
      destroyed_ = true;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window_, message, wParam, lParam);
  }
}

void MainWindow::OnCommand(int id, int notification) {
  switch (id) {
    case kManualRadio:
    case kAutomaticRadio: {
      // A radio button's handler runs when it becomes selected, not when it is clicked again.
      if (notification != BN_CLICKED) return;
      const bool automatic = IsDlgButtonChecked(window_, kAutomaticRadio) == BST_CHECKED;
      if (automatic == automaticMode_) return;
      automaticMode_ = automatic;
      Guarded([&] {
        if (automatic) {
          logic_->SelectAutomaticMode();
        } else {
          logic_->SelectManualMode();
        }
      });
      return;
    }
    case kMfPathEdit:
    case kMfdPathEdit:
      // What the fields hold decides the first step shown.
      if (notification == EN_CHANGE && logic_->Activated())
        Guarded([this] { logic_->ShowFirstStep(); });
      return;
    case kChooseMfButton:
      Guarded([this] { ChooseDump(MemoryKind::kMf); });
      return;
    case kChooseMfdButton:
      Guarded([this] { ChooseDump(MemoryKind::kMfd); });
      return;
    case kGenerateButton:
      if (notification == BN_CLICKED) Guarded([this] { Generate(); });
      return;
    case IDOK:
      // Enter in any control runs Gera, when Gera may run.
      if (IsWindowEnabled(Control(kGenerateButton))) Guarded([this] { Generate(); });
      return;
    case kCancelButton:
      if (notification == BN_CLICKED) Guarded([this] { logic_->CancelRun(); });
      return;
    case IDCANCEL:
      // Esc stops the run that works, as Cancelar does.
      if (IsWindowEnabled(Control(kCancelButton))) Guarded([this] { logic_->CancelRun(); });
      return;
    case kSaoPauloItem:
      Guarded([this] { logic_->SelectSaoPaulo(); });
      return;
    case kAboutItem:
      Guarded([this] { aboutBox_->ShowModal(); });
      return;
    case kExitItem:
      SendMessageA(window_, WM_CLOSE, 0, 0);
      return;
    case kHelpItem:
      Guarded([this] { OpenUserGuide(window_, programFolder_); });
      return;
    default:
      return;
  }
}

void MainWindow::OnActivate(bool active) {
  if (!active) {
    focusBeforeDeactivation_ = GetFocus();
    return;
  }
  if (!logic_->Activated()) {
    Guarded([this] { logic_->Activate(); });
    return;
  }
  // Back to the control that had the keyboard when the window lost it, as dialogs do.
  if (focusBeforeDeactivation_ && IsWindow(focusBeforeDeactivation_) &&
      IsWindowEnabled(focusBeforeDeactivation_))
    SetFocus(focusBeforeDeactivation_);
}

void MainWindow::OnClose() {
  bool mayClose = true;
  Guarded([&] { mayClose = logic_->RequestClose(); });
  if (mayClose) DestroyWindow(window_);
}

void MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID == kUpperStatusBar) {
    Guarded([&] { PaintProgressPanel(item); });
  } else if (item.CtlID == kLowerStatusBar) {
    PaintStatusText(item);
  }
}

void MainWindow::PaintProgressPanel(const DRAWITEMSTRUCT& item) {
  // Only a run shows its progress: an empty box beside the municipality looks like a field.
  if (item.itemID != 0 || !running_) return;
  // The rectangle's right and bottom edges are exclusive; the bar is one pixel larger each way.
  const RECT& rect = item.rcItem;
  HWND progress = Control(kProgressBar);
  SetWindowPos(progress, nullptr, 0, 0, rect.right - rect.left + 1, rect.bottom - rect.top + 1,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  POINT oldOrigin;
  SetViewportOrgEx(item.hDC, rect.left, rect.top, &oldOrigin);
  SendMessageA(progress, WM_PRINT, reinterpret_cast<WPARAM>(item.hDC),
               PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
  SetViewportOrgEx(item.hDC, oldOrigin.x, oldOrigin.y, nullptr);
}

void MainWindow::PaintStatusText(const DRAWITEMSTRUCT& item) {
  RECT rect = item.rcItem;
  rect.left += Scale(2, dpi_);
  HGDIOBJ oldFont = SelectObject(item.hDC, fonts_.Get(Font::kTahoma11));
  SetTextColor(item.hDC, kMaroon);
  SetBkMode(item.hDC, TRANSPARENT);
  DrawTextA(item.hDC, statusText_.c_str(), static_cast<int>(statusText_.size()), &rect,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(item.hDC, oldFont);
}

void MainWindow::StepBusyIndicator() {
  HWND progress = Control(kProgressBar);
  const int position = static_cast<int>(SendMessageA(progress, PBM_GETPOS, 0, 0));
  SendMessageA(progress, PBM_SETPOS, static_cast<WPARAM>(NextBusyPosition(position)), 0);
  InvalidateRect(Control(kUpperStatusBar), nullptr, FALSE);
}

void MainWindow::ApplyEnabledStates() {
  for (const WindowControlRow& row : MainWindowControls()) {
    if (HWND control = ControlNamed(row.name)) {
      const bool enabled = ControlEnabled(row.enable, dumpFilesEnabled_, running_);
      EnableWindow(control, enabled ? TRUE : FALSE);
    }
  }
  EnableMenuItem(menu_, kSaoPauloItem, MF_BYCOMMAND | (running_ ? MF_GRAYED : MF_ENABLED));
  // A group box that changes its state repaints only its frame and caption: the window paints
  // the rest anew beneath it.
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

DeviceLibrary& MainWindow::Library() {
  if (!library_) library_ = OpenDeviceLibrary();
  return *library_;
}

void MainWindow::ChooseDump(MemoryKind kind) {
  logic_->ChooseDumpFile(
      kind, [this]() -> DeviceLibrary& { return Library(); }, *this);
}

void MainWindow::Generate() {
  // Enter runs Gera with the keyboard still in a date being typed: the date as typed, or none.
  for (int id : {kStartDatePicker, kEndDatePicker}) {
    if (!EndDateTyping(Control(id))) return;
  }
  if (!runUi_) runUi_ = std::make_unique<Win32RunUi>(window_);
  logic_->StartGenerate(Library(), *runUi_, *this);
}

std::chrono::year_month_day MainWindow::Today() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return ToYearMonthDay(now);
}

std::chrono::year_month_day MainWindow::StartDate() const {
  SYSTEMTIME date{};
  DateTime_GetSystemtime(Control(kStartDatePicker), &date);
  return ToYearMonthDay(date);
}

std::chrono::year_month_day MainWindow::EndDate() const {
  SYSTEMTIME date{};
  DateTime_GetSystemtime(Control(kEndDatePicker), &date);
  return ToYearMonthDay(date);
}

bool MainWindow::AutomaticSelected() const {
  return IsDlgButtonChecked(window_, kAutomaticRadio) == BST_CHECKED;
}

std::string MainWindow::DumpPath(MemoryKind kind) const {
  // UTF-8, as every path inside the program: the device library's loader says it in the
  // system's code page.
  return Utf8(WindowText(Control(kind == MemoryKind::kMf ? kMfPathEdit : kMfdPathEdit)));
}

bool MainWindow::DiscountEnabled() const {
  return IsDlgButtonChecked(window_, kDiscountCheck) == BST_CHECKED;
}

void MainWindow::SetPeriod(const vizod::Period& period) {
  const SYSTEMTIME start = ToSystemTime(period.start), end = ToSystemTime(period.end);
  DateTime_SetSystemtime(Control(kStartDatePicker), GDT_VALID, &start);
  DateTime_SetSystemtime(Control(kEndDatePicker), GDT_VALID, &end);
}

void MainWindow::ShowMode(bool automatic) {
  automaticMode_ = automatic;
  CheckRadioButton(window_, kManualRadio, kAutomaticRadio,
                   automatic ? kAutomaticRadio : kManualRadio);
}

void MainWindow::FocusStartDate() {
  SetFocus(Control(kStartDatePicker));
}

void MainWindow::EnableDumpFiles(bool enabled) {
  dumpFilesEnabled_ = enabled;
  ApplyEnabledStates();
}

void MainWindow::ShowSaoPauloSelected() {
  CheckMenuItem(menu_, kSaoPauloItem, MF_BYCOMMAND | MF_CHECKED);
  SendMessageA(Control(kUpperStatusBar), SB_SETTEXTA, 1,
               reinterpret_cast<LPARAM>(Ansi(kSaoPauloPanelText).c_str()));
}

std::optional<std::string> MainWindow::ChooseDumpFile(MemoryKind kind, const std::string& folder) {
  const std::string filter = DialogFilter(Ansi(kind == MemoryKind::kMf ? kMfFilter : kMfdFilter));
  const std::string initialFolder = Ansi(folder);
  // Empty: the dialog opens in the folder last used, and Enter cannot take the other dump.
  std::string file(kChosenFileSize, '\0');
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = kDumpFilterIndex;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = initialFolder.c_str();
  // Neither the file nor its folder has to exist; the working folder stays where it was.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&dialog)) return std::nullopt;
  return Utf8(file.c_str());
}

// The field shows the end of the path, where the file's name is.
void MainWindow::SetDumpPath(MemoryKind kind, const std::string& path) {
  HWND edit = Control(kind == MemoryKind::kMf ? kMfPathEdit : kMfdPathEdit);
  SetWindowTextA(edit, Ansi(path).c_str());
  const auto end = static_cast<WPARAM>(GetWindowTextLengthA(edit));
  SendMessageA(edit, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

void MainWindow::ShowWarning(const std::string& text) {
  ShowMessage(window_, kWarningCaption, text, MB_ICONWARNING);
}

void MainWindow::ShowRunning(bool running) {
  HWND focus = GetFocus();
  running_ = running;
  ApplyEnabledStates();
  SendMessageA(Control(kProgressBar), PBM_SETPOS, 0, 0);
  if (running) {
    SetTimer(window_, kBusyTimer, kBusyStepMilliseconds, nullptr);
    // The control that started the run gets the keyboard back at its end; meanwhile Cancelar,
    // the one control that takes it, has it.
    focusBeforeRun_ = focus;
    SetFocus(Control(kCancelButton));
  } else {
    KillTimer(window_, kBusyTimer);
    if (focusBeforeRun_ && IsWindowEnabled(focusBeforeRun_)) SetFocus(focusBeforeRun_);
  }
  // Erased: after a run the panel shows nothing, not the bar's last picture.
  InvalidateRect(Control(kUpperStatusBar), nullptr, TRUE);
}

// A capture that tells how far it has got fills the bar; anything else keeps it busy.
void MainWindow::ShowProgress(int percent) {
  const ProgressPanel panel = ProgressPanelFor(percent);
  if (panel.busy) {
    SetTimer(window_, kBusyTimer, kBusyStepMilliseconds, nullptr);
  } else {
    KillTimer(window_, kBusyTimer);
  }
  SendMessageA(Control(kProgressBar), PBM_SETPOS, static_cast<WPARAM>(panel.position), 0);
  InvalidateRect(Control(kUpperStatusBar), nullptr, FALSE);
}

void MainWindow::ShowStatus(const std::string& text) {
  statusText_ = Ansi(text);
  InvalidateRect(Control(kLowerStatusBar), nullptr, TRUE);
}

void MainWindow::CloseWindow() {
  PostMessageA(window_, WM_CLOSE, 0, 0);
}

bool MainWindow::AskStopRunAndClose() {
  return AskYesNo(window_, kWarningCaption, kStopRunQuestion);
}

bool MainWindow::AskKeepCapturedDumps(const std::string& text) {
  return AskYesNo(window_, kWarningCaption, text);
}

void MainWindow::Call(const std::function<void()>& task) {
  SendMessageA(window_, kCallMessage, 0, reinterpret_cast<LPARAM>(&task));
}

void MainWindow::Post(std::function<void()> task) {
  auto* queued = new std::function<void()>(std::move(task));
  if (!PostMessageA(window_, kPostMessage, 0, reinterpret_cast<LPARAM>(queued))) delete queued;
}

}  // namespace vizod::win32
