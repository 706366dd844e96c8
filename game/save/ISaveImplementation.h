#pragma once
// Storage back-end of SaveManager: a table of texts by key text, kept in permanent
// storage. The typed getters are only called for keys HasKey confirmed; a stored text
// that does not convert throws SaveFormatError.

#include <cstdint>
#include <string>

class ISaveImplementation {
 public:
  virtual bool Save() = 0;            // write the whole table to permanent storage; false on failure
  virtual void Load() = 0;            // read permanent storage into the table
  virtual void DeleteSave() = 0;      // delete the permanent storage; the table stays
  virtual void ClearHashTable() = 0;  // empty the table; permanent storage stays
  virtual bool HasKey(const std::string& key) const = 0;
  virtual void SetValue(const std::string& key, const std::string& value) = 0;  // insert or overwrite
  virtual int32_t GetInt(const std::string& key) const = 0;
  virtual int64_t GetInt64(const std::string& key) const = 0;
  virtual std::string GetString(const std::string& key) const = 0;
  virtual bool GetBool(const std::string& key) const = 0;
  virtual double GetDouble(const std::string& key) const = 0;
  virtual float GetFloat(const std::string& key) const = 0;

  // Declared after the operations so that they keep their slots in the given order.
  virtual ~ISaveImplementation() = default;
  // Whether saves reach permanent storage (the player is told when they do not).
  virtual bool CanWrite() const { return true; }
};
