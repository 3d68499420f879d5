/*
 * Streams the settings component out and back in, registering its class first each time so that
 * callers need no separate setup.
 */
#include "controls/SSExeSettings.h"

#include "platform/base/ComponentStream.h"

TSSExeSettings::TSSExeSettings(QObject *AOwner) : TComponent(AOwner) {}

void TSSExeSettings::Register() {
  RegisterClass<TSSExeSettings>();
}

void TSSExeSettings::WriteTo(TStream *Stream) const {
  Register();
  WriteComponent(Stream, this);
}

std::unique_ptr<TSSExeSettings> TSSExeSettings::ReadFrom(TStream *Stream) {
  Register();
  return ReadComponentAs<TSSExeSettings>(Stream);
}
