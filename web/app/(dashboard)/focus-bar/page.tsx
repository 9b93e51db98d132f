// The focus-bar window draws its own view (the window router renders it for that window's
// label); the route it loads shows nothing.
export default function FocusBarPage() {
  return null;
}
