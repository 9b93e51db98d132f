import { RouteRegion } from "@/components/layout/route-region";

export default function DailyWrapupPage() {
  return <RouteRegion name="daily-wrapup" />;
}
