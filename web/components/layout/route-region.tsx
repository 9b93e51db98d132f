/** The area of a dashboard route whose screen is not drawn here; it shows nothing of its own. */
export function RouteRegion({ name }: { name: string }) {
  return <section aria-label={name} data-testid="route-region" data-route={name} className="h-full w-full" />;
}
