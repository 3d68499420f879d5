#pragma once
// The option objects of the converters as component text, the form in which the settings keep
// them (ResizerSettings1..3).

#include <memory>

#include "platform/base/AnsiString.h"

class TComponent;

// Registers TIOParas, TOptionsInfo and TResizerSettings with the stream reader.
void RegisterConverterClasses();

// The component's text form ("object TClass" ... "end", CR LF lines). Raises EWriteError.
AnsiString ComponentToText(const TComponent *Component);
// A new component of the registered class the text names, with no owner. Raises EParserError,
// EReadError, EClassNotFound (an empty or malformed text, an unknown class or property).
std::unique_ptr<TComponent> TextToComponent(const AnsiString &Text);
