// The one place that speaks HTTP to the back end. Everything else goes through these helpers
// (and the typed wrappers in operations.ts / routes.ts), so the wire format lives here only.

export type Fetch = (input: string, init?: RequestInit) => Promise<Response>;

// A rejected bound operation or a failed route request. `message` is the back end's own text
// ("error: audio does not exist", ...), so callers can show or log it unchanged.
export class ApiError extends Error {
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
  }
}

let fetchImpl: Fetch = (input, init) => globalThis.fetch(input, init);

// Tests replace the transport; the page never does.
export function setFetch(f: Fetch): void {
  fetchImpl = f;
}

export function httpFetch(input: string, init?: RequestInit): Promise<Response> {
  return fetchImpl(input, init);
}

// The text a failed response carries: the JSON {"error": ...} of the call and shell routes, or
// the plain body the router's error reply holds.
export async function errorText(response: Response): Promise<string> {
  const body = await response.text();
  try {
    const parsed: unknown = JSON.parse(body);
    if (parsed !== null && typeof parsed === 'object' && 'error' in parsed) {
      return String((parsed as { error: unknown }).error);
    }
  } catch {
    // Not JSON: the body itself is the text.
  }
  return body !== '' ? body : `HTTP ${response.status}`;
}

async function expectOk(response: Response): Promise<Response> {
  if (!response.ok) throw new ApiError(await errorText(response), response.status);
  return response;
}

// Calls the bound operation `name` with its arguments in the back end's order.
export async function call<T>(name: string, ...args: unknown[]): Promise<T> {
  const response = await fetchImpl(`/call/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(args),
  });
  await expectOk(response);
  return (await response.json()) as T;
}

export async function postJson(path: string, body: unknown, init?: RequestInit): Promise<Response> {
  return expectOk(
    await fetchImpl(path, {
      ...init,
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    }),
  );
}

export async function getOk(path: string, init?: RequestInit): Promise<Response> {
  return expectOk(await fetchImpl(path, init));
}
