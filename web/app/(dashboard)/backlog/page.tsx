import { RouteRegion } from "@/components/layout/route-region";

export default function BacklogPage() {
  return <RouteRegion name="backlog" />;
}
