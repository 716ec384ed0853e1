#pragma once
// The launcher's small dialogs: the countdown message box (229), the styled notice (247), the
// splash (160) and the opening-movie selection (246).
#include <windows.h>

#include <functional>
#include <string>

#include "ui/controls/MessageDialogLogic.h"
#include "ui/framework/Controls_win.h"
#include "ui/framework/Dialog_win.h"

namespace vlm::ui {

class CCountDownMessageBoxDlg : public CDialog {
 public:
  CCountDownMessageBoxDlg(const std::u16string& message, const std::u16string& caption, CWnd* parent);
  int SecondsLeft() const { return countdown_.SecondsLeft(); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  bool OnTimer(UINT_PTR id) override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  std::u16string caption_;
  std::u16string message_;
  std::u16string editText_;
  CButton okButton_;
  Countdown countdown_;
};

class CVMStyleDlg : public CDialog {
 public:
  explicit CVMStyleDlg(CWnd* parent);

 protected:
  BOOL OnInitDialog() override;
  bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  std::u16string text_;
};

class CSplashDlg : public CDialog {
 public:
  CSplashDlg();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  CStatic picture_;
};

class CMoviesSelectDlg : public CDialog {
 public:
  explicit CMoviesSelectDlg(CWnd* parent);

  int selection = 0;  // a row of the movie table
  int remember = 0;   // the check box "前回再生したムービーを記憶する"
  // Whether a row's movie file is there (IsMovieInstalled unless replaced).
  std::function<bool(int)> installed = IsMovieInstalled;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange& dx) override;

 private:
  CComboBox movieList_;
};

}  // namespace vlm::ui
