/*
 * Converts option components to text and back by way of the binary component stream, using memory
 * streams. RegisterConverterClasses has to run before TextToComponent, which can create registered
 * classes only.
 */
#include "CommonClass.h"

#include "settings/IOParas.h"
#include "settings/OptionsInfo.h"
#include "settings/ResizerSettings.h"
#include "platform/base/ComponentStream.h"
#include "platform/base/ComponentText.h"
#include "platform/base/Stream.h"

void RegisterConverterClasses() {
  RegisterClass<TIOParas>();
  RegisterClass<TOptionsInfo>();
  RegisterClass<TResizerSettings>();
}

AnsiString ComponentToText(const TComponent *Component) {
  TMemoryStream Binary;
  WriteComponent(&Binary, Component);
  // Writing leaves the position at the end; without the rewind the converter would find nothing to
  // read.
  Binary.SetPosition(0);
  TMemoryStream Text;
  ObjectBinaryToText(&Binary, &Text);
  // Takes the buffer with its explicit size, so neither a rewind nor a closing zero byte is
  // needed.
  return QString::fromUtf8(static_cast<const char *>(Text.Memory()), static_cast<qsizetype>(Text.Size()));
}

std::unique_ptr<TComponent> TextToComponent(const AnsiString &Text) {
  const QByteArray Bytes = Text.toUtf8();
  TMemoryStream Input;
  Input.WriteBuffer(Bytes.constData(), Bytes.size());
  Input.SetPosition(0);
  TMemoryStream Binary;
  ObjectTextToBinary(&Input, &Binary);
  // ReadComponent starts at the current position, so the converted bytes have to be rewound first.
  Binary.SetPosition(0);
  return ReadComponent(&Binary);
}
