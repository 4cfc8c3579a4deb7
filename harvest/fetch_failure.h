// Which answers of the ranking service are worth asking for again. A try
// that fails for a passing reason (the service is busy, refuses for now, or
// the connection broke) is retried; one that will fail the same way every
// time (a missing page, a page that does not convert, a redirect loop, an
// over-size body) is not. Pure functions; thread-safe.
#ifndef RUZIDUZ_HARVEST_FETCH_FAILURE_H_
#define RUZIDUZ_HARVEST_FETCH_FAILURE_H_

#include "web/web_response.h"

enum class TryOutcome {
  kDone,     // a page to read: any completed transfer with a status below 400
  kRetried,  // passing: time-out, refused or reset connection, receive or send
             // error, HTTP 408, 429, 500, 502, 503, 504
  kFinal,    // failed for good: any other failure or status of 400 or more
};

TryOutcome ClassifyTry(const WebResponse& response);

// Whether the service refused for load (HTTP 429 or 503): the answers that
// slow the run down and whose Retry-After is honoured.
bool IsRefusal(const WebResponse& response);

// A failure that says the run is set up wrongly when every try meets it: no
// domain can cure it, since every page goes to the same host (or the same
// proxies).
enum class SetupFault {
  kNone,         // any other answer or failure
  kNotResolved,  // the host's or the proxy's name could not be resolved
  kRefused,      // no connection could be made
  kProxyLogin,   // HTTP 407: the proxy refused the login (the policy also
                 // takes a 401 through a proxy of its own for one)
};

SetupFault SetupFaultOf(const WebResponse& response);

#endif  // RUZIDUZ_HARVEST_FETCH_FAILURE_H_
