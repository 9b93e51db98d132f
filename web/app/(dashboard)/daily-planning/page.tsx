import { RouteRegion } from "@/components/layout/route-region";

export default function DailyPlanningPage() {
  return <RouteRegion name="daily-planning" />;
}
