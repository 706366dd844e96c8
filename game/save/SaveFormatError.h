#pragma once
// Thrown by a typed read of the save back-end when the stored text is not of the type
// asked for (letters under CoinValue) or lies outside its range.

#include <stdexcept>
#include <string>
#include <utility>

class SaveFormatError : public std::runtime_error {
 public:
  // `typeName` says what was asked for ("a 32-bit integer"); it only shapes the message.
  SaveFormatError(std::string key, std::string text, const std::string& typeName)
      : std::runtime_error("save value of \"" + key + "\" is not " + typeName + ": \"" + text + "\""),
        _key(std::move(key)),
        _text(std::move(text)) {}

  const std::string& Key() const { return _key; }
  const std::string& Text() const { return _text; }

 private:
  std::string _key;   // the key text of the failed read
  std::string _text;  // the stored text that did not convert
};
