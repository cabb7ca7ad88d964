#include "drivers/gpib-adapter/shared_object.h"

#include <dlfcn.h>

namespace gpib_adapter {

namespace {
std::string LastLoaderError(const char* fallback) {
  const char* reason = dlerror();
  return reason != nullptr ? reason : fallback;
}
}  // namespace

SharedObject::SharedObject(const char* fileName) : handle_(dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {
  if (handle_ == nullptr) error_ = LastLoaderError("cannot be loaded");
}

SharedObject::~SharedObject() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* SharedObject::Find(const char* name) {
  if (handle_ == nullptr) return nullptr;
  dlerror();
  void* address = dlsym(handle_, name);
  if (address == nullptr) error_ = LastLoaderError(name);
  return address;
}

}  // namespace gpib_adapter
