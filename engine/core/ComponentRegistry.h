/*
 * Keeps one factory per type name, so a component can be made from a string once its class has
 * been registered.
 */
#pragma once
// Maps the type names written in content to component factories.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry {
 public:
  template <class T>
  void Register() {
    // Registering a name again replaces its earlier factory.
    _factories[T::StaticTypeName] = [] { return std::make_unique<T>(); };
  }
  std::unique_ptr<Component> Create(const std::string& typeName) const {
    auto it = _factories.find(typeName);
    // An unknown name gives null and leaves the reporting to the caller.
    return it == _factories.end() ? nullptr : it->second();
  }
  bool Has(const std::string& typeName) const { return _factories.count(typeName) != 0; }

 private:
  std::map<std::string, std::function<std::unique_ptr<Component>()>> _factories;
};

}  // namespace engine
