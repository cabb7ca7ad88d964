// A library loaded with dlopen, closed with its owner.
#pragma once

#include <string>

namespace gpib_adapter {

class SharedObject {
 public:
  // Loads `fileName` by bare name, so LD_LIBRARY_PATH and the system's
  // library folders decide where it comes from.
  explicit SharedObject(const char* fileName);
  ~SharedObject();
  SharedObject(const SharedObject&) = delete;
  SharedObject& operator=(const SharedObject&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  // The loader's reason for the last failure, load or look-up.
  const std::string& Error() const { return error_; }

  // Address of `name`, or nullptr (with Error() saying so).
  void* Find(const char* name);

  template <typename Function>
  bool Bind(Function& function, const char* name) {
    function = reinterpret_cast<Function>(Find(name));
    return function != nullptr;
  }

 private:
  void* handle_;
  std::string error_;
};

}  // namespace gpib_adapter
