// Malformed archive data: a broken directory, picture or record table.
#pragma once

#include "platform/Exception.h"

class ELBXException : public Exception {
  using Exception::Exception;
};
