#pragma once
// Base of everything that lives in a scene: a name, a unique id and the life token
// that weak references watch.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object;

// Shared between an object and every weak reference to it; cleared when the object is freed.
struct LifeToken {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  uint64_t InstanceId() const { return _id; }
  const std::shared_ptr<LifeToken>& Life() const { return _life; }

 protected:
  std::string _name;

 private:
  uint64_t _id;
  std::shared_ptr<LifeToken> _life;
};

}  // namespace engine
