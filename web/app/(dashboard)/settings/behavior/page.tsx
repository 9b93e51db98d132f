import { BehaviorPage } from "@/components/settings/behavior-page";

export default function BehaviorPageRoute() {
  return <BehaviorPage />;
}
