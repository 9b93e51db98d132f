import { RouteRegion } from "@/components/layout/route-region";

export default function FocusBarPage() {
  return <RouteRegion name="focus-bar" />;
}
