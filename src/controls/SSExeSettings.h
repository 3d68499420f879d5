#pragma once
// TSSExeSettings: the settings record of a slideshow program (the "settingdata" blob of its
// "Settings" table), a component stream of these properties in this order. Shared by the
// builder and the player; no behaviour of its own.

#include <memory>

#include <QString>

#include "platform/base/AnsiString.h"
#include "platform/base/Colors.h"
#include "platform/base/Component.h"
#include "platform/base/FontStyles.h"

class TStream;

class TSSExeSettings : public TComponent {
  Q_OBJECT
  Q_PROPERTY(bool SS_StartupPage MEMBER SS_StartupPage)
  Q_PROPERTY(AnsiString SS_Caption MEMBER SS_Caption)
  Q_PROPERTY(AnsiString SS_Description MEMBER SS_Description)
  Q_PROPERTY(bool SS_ViewButton MEMBER SS_ViewButton)
  Q_PROPERTY(bool SS_ExportButton MEMBER SS_ExportButton)
  Q_PROPERTY(TColor SS_BColor MEMBER SS_BColor)
  Q_PROPERTY(qint32 SS_DelayTime MEMBER SS_DelayTime)
  Q_PROPERTY(bool SS_RandomPlay MEMBER SS_RandomPlay)
  Q_PROPERTY(bool SS_Stretch MEMBER SS_Stretch)
  Q_PROPERTY(bool SS_Smooth MEMBER SS_Smooth)
  Q_PROPERTY(bool SS_UseEffects MEMBER SS_UseEffects)
  Q_PROPERTY(bool SS_UseRepeat MEMBER SS_UseRepeat)
  Q_PROPERTY(qint32 SS_Music MEMBER SS_Music)
  Q_PROPERTY(qint32 SS_TransitionalTime MEMBER SS_TransitionalTime)
  Q_PROPERTY(bool SS_UseText MEMBER SS_UseText)
  Q_PROPERTY(QString SS_Text MEMBER SS_Text)
  Q_PROPERTY(qint32 SS_TextAlign MEMBER SS_TextAlign)
  Q_PROPERTY(qint32 SS_TextPosition MEMBER SS_TextPosition)
  Q_PROPERTY(bool SS_TextShadow MEMBER SS_TextShadow)
  Q_PROPERTY(TColor SS_TextColor MEMBER SS_TextColor)
  Q_PROPERTY(qint32 SS_TextX MEMBER SS_TextX)
  Q_PROPERTY(qint32 SS_TextY MEMBER SS_TextY)
  Q_PROPERTY(bool SS_TextBackground MEMBER SS_TextBackground)
  Q_PROPERTY(TColor SS_TextBackgroundColor MEMBER SS_TextBackgroundColor)
  Q_PROPERTY(bool SS_TextRound MEMBER SS_TextRound)
  Q_PROPERTY(QString SS_TextFont MEMBER SS_TextFont)
  Q_PROPERTY(TFontStyles SS_TextStyle MEMBER SS_TextStyle)
  Q_PROPERTY(qint32 SS_TextSize MEMBER SS_TextSize)
  Q_PROPERTY(qint32 SS_TextTrans MEMBER SS_TextTrans)
  Q_PROPERTY(AnsiString SS_EffectList MEMBER SS_EffectList)
  Q_PROPERTY(TColor FullBKColor MEMBER FullBKColor)
  Q_PROPERTY(qint32 BestFitWhenOpen MEMBER BestFitWhenOpen)
  Q_PROPERTY(qint32 MouseWheelFunction MEMBER MouseWheelFunction)

public:
  explicit TSSExeSettings(QObject *AOwner = nullptr);

  // Registers the class for streaming (once per process is enough; repeating is harmless).
  static void Register();
  // The component stream at the stream's position. Raises EWriteError.
  void WriteTo(TStream *Stream) const;
  // Reads one record; raises EReadError or EClassNotFound for anything else.
  static std::unique_ptr<TSSExeSettings> ReadFrom(TStream *Stream);

  bool SS_StartupPage = false;
  AnsiString SS_Caption;
  AnsiString SS_Description;
  bool SS_ViewButton = false;
  bool SS_ExportButton = false;
  TColor SS_BColor = 0;
  qint32 SS_DelayTime = 0;
  bool SS_RandomPlay = false;
  bool SS_Stretch = false;
  bool SS_Smooth = false;
  bool SS_UseEffects = false;
  bool SS_UseRepeat = false;
  // 0 no music, 1 one file, 2 several shuffled, 3 several in list order.
  qint32 SS_Music = 0;
  qint32 SS_TransitionalTime = 0;
  bool SS_UseText = false;
  QString SS_Text;
  qint32 SS_TextAlign = 0;
  qint32 SS_TextPosition = 0;
  bool SS_TextShadow = false;
  TColor SS_TextColor = 0;
  qint32 SS_TextX = 0;
  qint32 SS_TextY = 0;
  bool SS_TextBackground = false;
  TColor SS_TextBackgroundColor = 0;
  bool SS_TextRound = false;
  QString SS_TextFont;
  TFontStyles SS_TextStyle;
  qint32 SS_TextSize = 0;
  qint32 SS_TextTrans = 0;
  AnsiString SS_EffectList;
  TColor FullBKColor = 0;
  qint32 BestFitWhenOpen = 0;
  qint32 MouseWheelFunction = 0;
};
