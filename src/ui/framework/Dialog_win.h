#pragma once
// Dialogs from templates of the program's resources, modal (our own loop, so that
// PreTranslateMessage sees every message) and modeless, with data exchange between members and
// controls. Windows only.
#include <windows.h>

#include <string>

#include "ui/framework/Wnd_win.h"

namespace vlm::ui {

class CDialog;

class CDataExchange {
 public:
  CDataExchange(CDialog& dialog, bool saveAndValidate) : dialog(dialog), saveAndValidate(saveAndValidate) {}
  CDialog& dialog;
  const bool saveAndValidate;  // true: controls -> members
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : templateId_(templateId), parent_(parent) {}
  ~CDialog() override;

  // Runs the dialog modally; returns what EndDialog was given, or -1 when it could not be created
  // or the loop met WM_QUIT (which is posted again for the loops outside).
  virtual INT_PTR DoModal();
  // Creates the dialog modeless (shown when its template says WS_VISIBLE).
  bool Create(CWnd* parent = nullptr);
  void EndDialog(INT_PTR result);
  bool DestroyWindow();
  bool UpdateData(bool saveAndValidate = true);
  UINT TemplateId() const { return templateId_; }
  void GotoDlgCtrl(HWND control);

  // The module whose dialog templates are used (the program itself unless set).
  static void SetResourceModule(HINSTANCE module);
  static HINSTANCE ResourceModule();

  bool PreTranslateMessage(MSG* msg) override;

 protected:
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  virtual BOOL OnInitDialog();  // binds the controls (DoDataExchange) and fills them
  virtual void OnOK();          // takes the values back and ends with IDOK
  virtual void OnCancel();      // ends with IDCANCEL
  virtual bool OnCommand(UINT id, UINT code, HWND control) { return false; }
  virtual bool OnTimer(UINT_PTR id) { return false; }
  virtual void DoDataExchange(CDataExchange& dx) {}

  UINT templateId_;
  CWnd* parent_;

 private:
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
  bool modal_ = false;
  bool ending_ = false;
  INT_PTR result_ = -1;
};

// Data exchange helpers, used in DoDataExchange.
void DDX_Control(CDataExchange& dx, int id, CWnd& control);
void DDX_Text(CDataExchange& dx, int id, std::u16string& value);
void DDX_Check(CDataExchange& dx, int id, int& value);
void DDX_CBIndex(CDataExchange& dx, int id, int& index);

// Registers a dialog window class of its own name on the system dialog class ("#32770"), for
// templates that name a CLASS. The icon may be null.
bool RegisterDialogClass(const wchar_t* className, HICON icon);

}  // namespace vlm::ui
